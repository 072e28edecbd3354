#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/TrayMenuItem.h"

class QMenu;

namespace murivo {

// The tray icon's popup menu, opened at the mouse pointer. The menu is made once and kept: a
// later showing only relabels the rows whose text changed.
class TrayMenuPopup {
public:
    TrayMenuPopup();
    ~TrayMenuPopup();
    TrayMenuPopup(const TrayMenuPopup&) = delete;
    TrayMenuPopup& operator=(const TrayMenuPopup&) = delete;

    // Shows `rows` and runs until an item is chosen or the menu is dismissed; returns the chosen
    // item's command id, 0 when none was chosen or the menu is open already.
    std::uint32_t Run(const std::vector<TrayMenuItem>& rows);

private:
    std::unique_ptr<QMenu> m_menu;
};

} // namespace murivo
