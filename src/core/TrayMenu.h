#pragma once

#include <cstdint>
#include <vector>

#include "platform/TrayMenuItem.h"

// The tray icon's popup menu: its commands and its rows.
enum TrayCommand : std::uint32_t {
    ID_TRAY_SETTINGS = 32775,
    ID_TRAY_UPDATE = 32776,
    ID_TRAY_PAUSE = 32777,
    ID_TRAY_PREV = 32780,
    ID_TRAY_NEXT = 32781,
    ID_TRAY_NAVIGATE = 32783,
    ID_APP_EXIT = 57665,
};

namespace murivo {

// The nine rows in menu order; the first one offers to resume when the rotation is stopped.
std::vector<TrayMenuItem> BuildTrayMenu(bool rotationStopped);

} // namespace murivo
