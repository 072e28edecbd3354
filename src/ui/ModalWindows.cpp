/*
 * Rejects the active modal dialog first, then closes the active popup, skipping whichever is not
 * open.
 */
#include "ui/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace murivo {

void ModalWindows::CloseAll() {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        modal->reject();
    if (auto* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace murivo
