#include "app/MainFrame.h"

#include "ui/SettingsDialogRunner.h"

bool CMainFrame::RunSettingsDialog() {
    // A second request while a dialog is open shows that one instead of stacking another, whose
    // save would overwrite the first one's.
    if (murivo::SettingsDialogRunner::BringOpenForward())
        return false;
    StopRotationTimer();
    if (!murivo::SettingsDialogRunner::Run())
        return false;
    m_dataStore.Load();
    // A new list, scanned off the event loop, takes the old one's place when it is ready:
    // pictures of removed folders leave it, and the remaining ones are not appended twice.
    StartListScan();
    return true;
}
