#include "ui/NavigationWindow.h"

#include <QWidget>

#include "ui/WallNaviDlg.h"

namespace murivo {

void NavigationWindow::Show(CWallNaviDlg*& dialog, CWallPaper& list) {
    if (dialog != nullptr) {
        dialog->m_pWallPaper = &list;
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        // The keyboard goes back to the control that had it, as a dialog given the focus does.
        if (QWidget* control = dialog->focusWidget())
            control->setFocus(Qt::ActiveWindowFocusReason);
        else
            dialog->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    dialog = new CWallNaviDlg();
    dialog->Create(nullptr);
    dialog->m_pWallPaper = &list;
    dialog->show();
}

void NavigationWindow::Destroy(CWallNaviDlg* dialog) {
    delete dialog;
}

} // namespace murivo
