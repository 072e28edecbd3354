#include "app/MainFrame.h"

#include "app/FolderFeed.h"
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
    // The list starts afresh: pictures of removed folders leave it, and the remaining ones are
    // not appended a second time.
    m_wallPaper.Clear();
    murivo::FeedFolders(m_dataStore, m_wallPaper);
    return true;
}
