#include "app/MainFrame.h"

#include "app/UpdateSearch.h"
#include "core/TrayMenu.h"
#include "settings/IniLocation.h"
#include "settings/PlatformSettings.h"
#include "ui/ModalHooks.h"
#include "ui/SettingsDialogRunner.h"
#include "ui/TrayMenuPopup.h"

// The tray icon's popup menu and its commands.

void CMainFrame::ShowTrayMenu() {
    // The rows are read at each showing, so the pause row tells the rotation's state at this
    // moment; the menu itself is made once. A dismissed menu gives no command.
    if (m_trayMenu == nullptr)
        m_trayMenu = std::make_unique<murivo::TrayMenuPopup>();
    OnTrayCommand(m_trayMenu->Run(murivo::BuildTrayMenu(m_nTimerId == 0)));
}

void CMainFrame::OnTrayCommand(unsigned id) {
    // A command that comes in while the program is ending would act on a torn-down frame.
    if (m_bCloseRequested)
        return;
    switch (id) {
    case ID_TRAY_PAUSE:
        // Resume starts the rotation even without folders: its ticks then change nothing.
        if (m_nTimerId != 0)
            StopRotationTimer();
        else
            StartRotationTimer(m_dataStore.m_nIntervalType);
        break;
    case ID_TRAY_SETTINGS:
        RunSettingsAndRestart();
        break;
    case ID_TRAY_NEXT:
        m_wallPaper.NextWallPaper();
        break;
    case ID_TRAY_PREV:
        m_wallPaper.PrevWallPaper();
        break;
    case ID_TRAY_NAVIGATE:
        ShowNaviDlg();
        break;
    case ID_TRAY_UPDATE:
        OpenUpdateSearch();
        break;
    case ID_APP_EXIT:
        PostClose();
        break;
    default:
        break;
    }
}

void CMainFrame::OnTrayMenuCommand() {}

void CMainFrame::RunSettingsAndRestart() {
    // A request while a dialog is open only brings that one forward; the restart belongs to the
    // request that opened it, once it closes.
    if (murivo::SettingsDialogRunner::IsOpen()) {
        RunSettingsDialog();
        return;
    }
    // Whatever the dialog's result: even a cancelled dialog leaves the rotation running again.
    RunSettingsDialog();
    if (m_bCloseRequested)
        return;
    RestartRotation();
}

void CMainFrame::OpenUpdateSearch() {
    // Read now: the home page is a setting that may have changed since start-up. OpenUrl lets
    // nothing but http and https through.
    const murivo::PlatformSettings platform =
        murivo::PlatformSettings::Load(murivo::ResolveIniPath());
    murivo::OpenUrl(murivo::UpdateSearchAddress(platform.homePage));
}
