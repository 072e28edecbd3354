#pragma once

#include <cstdint>
#include <vector>

#include "platform/TrayMenuItem.h"

namespace murivo {

// The tray icon's popup menu, opened at the mouse pointer.
class TrayMenuPopup {
public:
    // Shows `rows` and runs until an item is chosen or the menu is dismissed; returns the chosen
    // item's command id, 0 when none was chosen.
    static std::uint32_t Run(const std::vector<TrayMenuItem>& rows);
};

} // namespace murivo
