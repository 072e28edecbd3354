#include "app/MainFrame.h"

#include "app/FolderFeed.h"
#include "app/QtTimerService.h"
#include "settings/IntervalTable.h"
#include "ui/ModalWindows.h"

CMainFrame::CMainFrame(murivo::ITimerService* timer, murivo::INotifyIcon* notifyIcon) {
    if (notifyIcon != nullptr)
        m_trayIcon.UseNotifyIcon(*notifyIcon);
    if (timer == nullptr) {
        m_ownTimer = std::make_unique<murivo::QtTimerService>();
        timer = m_ownTimer.get();
    }
    m_timer = timer;
    m_timer->SetTickHandler([this](std::uintptr_t id) { OnTimer(id); });
}

CMainFrame::~CMainFrame() {
    m_timer->SetTickHandler({});
}

int CMainFrame::OnCreate() {
    m_bCreating = true;
    m_dataStore.Load();
    if (m_dataStore.m_bSetupOnStart) {
        // A dialog cancelled at start still leaves the stored folders to rotate.
        if (!RunSettingsDialog())
            murivo::FeedFolders(m_dataStore, m_wallPaper);
    } else {
        murivo::FeedFolders(m_dataStore, m_wallPaper);
    }
    if (m_dataStore.m_bRandom)
        m_wallPaper.Shuffle();
    if (m_dataStore.m_nFolderCount > 0)
        StartRotationTimer(m_dataStore.m_nIntervalType);
    PutTrayIconInPlace();
    m_bCreating = false;
    if (m_bCloseRequested)
        PostClose();
    return 0;
}

void CMainFrame::StartRotationTimer(int intervalType) {
    const murivo::IntervalRow* interval = murivo::FindIntervalRow(intervalType);
    if (interval == nullptr)
        return;
    if (interval->periodMs == murivo::IntervalRow::kOnceAtStart) {
        // One change and no timer: no tick will want a picture prepared ahead. A step from the
        // menu or the navigation window still prepares the one after it, as a user who steps
        // tends to step again.
        m_wallPaper.NextWallPaper(CWallPaper::AfterStep::kNothing);
        return;
    }
    m_nTimerId = m_timer->SetTimer(ROTATION_TIMER_ID, interval->periodMs);
    // The first tick then only has to show it.
    m_wallPaper.PrefetchNext();
    m_trayIcon.RefreshHostMenu();
    Q_EMIT rotationStateChanged();
}

void CMainFrame::StopRotationTimer() {
    if (m_nTimerId != 0)
        m_timer->KillTimer(m_nTimerId);
    m_nTimerId = 0;
    // A host that keeps the menu shows the pause row's new label.
    m_trayIcon.RefreshHostMenu();
    Q_EMIT rotationStateChanged();
}

bool CMainFrame::RestartRotation() {
    if (m_dataStore.m_bRandom)
        m_wallPaper.Shuffle();
    if (m_dataStore.m_nFolderCount > 0)
        StartRotationTimer(m_dataStore.m_nIntervalType);
    return true;
}

void CMainFrame::OnTimer(std::uintptr_t id) {
    if (id == ROTATION_TIMER_ID)
        m_wallPaper.NextWallPaper();
}

void CMainFrame::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    DestroyNaviDlg();
    StopRotationTimer();
    DestroyTrayIconImage();
}

void CMainFrame::PostClose() {
    m_bCloseRequested = true;
    // A modal dialog or menu runs a nested loop; end it first so nothing resumes on a frame
    // that has been torn down.
    murivo::ModalWindows::CloseAll();
    if (m_bCreating)
        return; // OnCreate finishes first and posts the close again
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_bDestroyed)
                return;
            OnDestroy();
            Q_EMIT frameDestroyed();
        },
        Qt::QueuedConnection);
}
