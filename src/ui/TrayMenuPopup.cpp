#include "ui/TrayMenuPopup.h"

#include <QCursor>
#include <QMenu>

#include "platform/qt/QtTrayMenu.h"

namespace murivo {

std::uint32_t TrayMenuPopup::Run(const std::vector<TrayMenuItem>& rows) {
    QMenu menu;
    FillQtMenu(menu, rows);
    return CommandIdOf(menu.exec(QCursor::pos()));
}

} // namespace murivo
