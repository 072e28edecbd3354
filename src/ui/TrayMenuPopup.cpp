#include "ui/TrayMenuPopup.h"

#include <QCursor>
#include <QMenu>

#include "ui/QtTrayMenu.h"

namespace murivo {

TrayMenuPopup::TrayMenuPopup() : m_menu(std::make_unique<QMenu>()) {}

TrayMenuPopup::~TrayMenuPopup() = default;

std::uint32_t TrayMenuPopup::Run(const std::vector<TrayMenuItem>& rows) {
    if (m_menu->isVisible())
        return 0;
    FillQtMenu(*m_menu, rows);
    return CommandIdOf(m_menu->exec(QCursor::pos()));
}

} // namespace murivo
