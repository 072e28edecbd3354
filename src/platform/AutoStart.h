#pragma once

#include <filesystem>

// The record that has the desktop session start Murivo at log-on. On Linux it is the per-user
// autostart entry $XDG_CONFIG_HOME/autostart/net.murivo.Murivo.desktop; the machine-wide folder
// would need root, which a tray utility must not ask for.

namespace murivo {

// Records `executable` (a full path) to be started at log-on, replacing any earlier record.
// False when nothing could be recorded.
bool RegisterAutoStart(const std::filesystem::path& executable);
// Removes the record. True also when there was none; false when it is still there.
bool UnregisterAutoStart();

// Where the record lives; empty when there is no configuration folder at all.
std::filesystem::path AutoStartEntryPath();
} // namespace murivo
