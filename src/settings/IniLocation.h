#pragma once

#include <filesystem>

// Where murivo.ini lives: the file named with --config; else murivo.ini beside the executable when
// it exists (portable use); else $XDG_CONFIG_HOME/murivo/murivo.ini (~/.config/murivo/ by default).
// On Windows the file belongs beside the executable whenever the program may write it there, and
// goes to %APPDATA%\murivo\ only when it may not (an installation the user cannot change).
namespace murivo {

void SetIniPathOverride(const std::filesystem::path& file);
// The file named with --config as a full path; empty when the program runs without one.
std::filesystem::path IniPathOverride();
std::filesystem::path ResolveIniPath();
// The file for a program installed as `executable`, --config aside.
std::filesystem::path IniPathFor(const std::filesystem::path& executable);
// Full path of the running executable; empty when it cannot be found.
std::filesystem::path ExecutablePath();
// The per-user configuration folder ($XDG_CONFIG_HOME or ~/.config; the roaming folder on Windows).
std::filesystem::path UserConfigHome();
// The per-user data folder ($XDG_DATA_HOME or ~/.local/share).
std::filesystem::path UserDataHome();

namespace detail {
// The system's side of these, one per system (platform/<os>/IniPlaces.cpp): the running
// executable (GetModuleFileNameW, /proc/self/exe); the roaming folder that comes before
// $XDG_CONFIG_HOME (%APPDATA% on Windows, none on Linux); whether a murivo.ini beside the
// executable is the one to use.
std::filesystem::path RunningExecutable();
std::filesystem::path RoamingConfigHome();
bool SettingsFileBelongsBeside(const std::filesystem::path& file);
} // namespace detail

} // namespace murivo
