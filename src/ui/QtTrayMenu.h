#pragma once

#include <cstdint>
#include <vector>

#include "platform/TrayMenuItem.h"

class QAction;
class QMenu;

namespace murivo {

// Makes `menu` show `rows` in order; rows of any other kind than item or separator are left out.
// When only texts differ from what the menu shows, its actions are kept and relabelled, so that a
// tray host holding the menu's item ids can go on using them.
void FillQtMenu(QMenu& menu, const std::vector<TrayMenuItem>& rows);

// The command id of an action that FillQtMenu made; 0 for none.
std::uint32_t CommandIdOf(const QAction* action);

} // namespace murivo
