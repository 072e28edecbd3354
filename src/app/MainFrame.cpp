#include "app/MainFrame.h"

#include "app/QtTimerService.h"
#include "core/FolderFeed.h"
#include "settings/IntervalTable.h"
#include "ui/ModalWindows.h"
#include "ui/TrayMenuPopup.h"

CMainFrame::CMainFrame(murivo::ITimerService* timer, murivo::INotifyIcon* notifyIcon)
    : m_listScan([this](std::function<void()> task) {
          // From the scanning thread: the list is taken on the event loop.
          QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
      }) {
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
    // A dialog cancelled at start still leaves the stored folders to rotate; an accepted one has
    // started the scan of its folders.
    if (!m_dataStore.m_bSetupOnStart || !RunSettingsDialog())
        StartListScan();
    // While the scan runs the icon is already there; the rotation starts when the list is ready.
    RestartRotation();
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
    // A rotation stopped while the list is scanned stays stopped once the list is ready.
    m_restartWhenListed = false;
    // A host that keeps the menu shows the pause row's new label.
    m_trayIcon.RefreshHostMenu();
    Q_EMIT rotationStateChanged();
}

bool CMainFrame::RestartRotation() {
    if (!IsScanning()) {
        RestartRotationNow(true);
        return true;
    }
    // The list is being scanned anew: the rotation starts afresh once it is ready, and until then
    // a list that has pictures goes on changing at its interval. A change once at start waits
    // for the new list.
    m_restartWhenListed = true;
    const murivo::IntervalRow* interval = murivo::FindIntervalRow(m_dataStore.m_nIntervalType);
    const bool periodic =
        interval != nullptr && interval->periodMs != murivo::IntervalRow::kOnceAtStart;
    if (periodic && m_nTimerId == 0 && m_wallPaper.Count() > 0 && m_dataStore.m_nFolderCount > 0)
        StartRotationTimer(m_dataStore.m_nIntervalType);
    return true;
}

void CMainFrame::RestartRotationNow(bool shuffle) {
    if (shuffle && m_dataStore.m_bRandom)
        m_wallPaper.Shuffle();
    if (m_dataStore.m_nFolderCount > 0)
        StartRotationTimer(m_dataStore.m_nIntervalType);
}

void CMainFrame::OnTimer(std::uintptr_t id) {
    if (id == ROTATION_TIMER_ID)
        m_wallPaper.NextWallPaper();
    else if (id == kScanProgressTimerId)
        ShowScanProgress();
}

void CMainFrame::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    DestroyNaviDlg();
    // A list that is still being scanned is not wanted any more; its thread stops at once.
    EndListScans();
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
