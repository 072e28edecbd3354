/*
 * Reaches the open dialog through the pointer that DoModal sets, so both queries hold only while
 * DoModal runs; Run's dialog lives on the stack for one call.
 */
#include "ui/SettingsDialogRunner.h"

#include "ui/SetWallPaperDlg.h"

namespace murivo {

bool SettingsDialogRunner::IsOpen() {
    return CSetWallPaperDlg::OpenInstance() != nullptr;
}

bool SettingsDialogRunner::BringOpenForward() {
    CSetWallPaperDlg* open = CSetWallPaperDlg::OpenInstance();
    if (open == nullptr)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

bool SettingsDialogRunner::Run() {
    CSetWallPaperDlg dialog;
    return dialog.DoModal() == QDialog::Accepted;
}

} // namespace murivo
