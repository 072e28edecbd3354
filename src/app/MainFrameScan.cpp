#include "app/MainFrame.h"

#include <QLocale>
#include <QLoggingCategory>
#include <utility>

#include "app/ITimerService.h"
#include "core/FolderFeed.h"
#include "text/TranslatedText.h"

// The folder scan's part of the frame: the list is built on a thread of its own, so the icon,
// the menu and the dialogs answer while a large or slow tree is read.

Q_LOGGING_CATEGORY(lcScan, "murivo.scan", QtWarningMsg)

namespace {

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

} // namespace

void CMainFrame::StartListScan() {
    std::vector<std::filesystem::path> folders = murivo::FolderPaths(m_dataStore);
    m_scanStart = std::chrono::steady_clock::now();
    if (folders.empty()) {
        // Nothing to read: the list is empty at once.
        m_listScan.Cancel();
        CWallPaper none;
        OnListReady(none);
        return;
    }
    if (IsScanning())
        qCInfo(lcScan) << "the scan under way is called off for a new one";
    qCInfo(lcScan) << "scanning" << folders.size() << "folders";
    // A large list shuffles in tens of milliseconds: that is done beside the loop as well.
    m_listScan.Start(std::move(folders), m_dataStore.m_bRandom,
                     [this](CWallPaper& list) { OnListReady(list); });
    m_scanTicking = m_timer->SetTimer(kScanProgressTimerId, kScanProgressPeriodMs) != 0;
}

void CMainFrame::CancelListScan() {
    if (!IsScanning())
        return;
    m_listScan.Cancel();
    EndScanProgress();
    qCInfo(lcScan) << "scan called off after" << MillisecondsSince(m_scanStart) << "ms";
}

void CMainFrame::EndListScans() {
    CancelListScan();
    if (!m_listScan.Shutdown())
        qCWarning(lcScan) << "a folder scan did not stop in time; the program ends without it";
}

void CMainFrame::OnListReady(CWallPaper& list) {
    m_wallPaper.Swap(list);
    EndScanProgress();
    qCInfo(lcScan) << "scan done:" << m_wallPaper.Count() << "pictures in"
                   << MillisecondsSince(m_scanStart) << "ms";
    if (std::exchange(m_restartWhenListed, false)) {
        // The first change comes a whole interval after the list is ready.
        if (m_nTimerId != 0) {
            m_timer->KillTimer(m_nTimerId);
            m_nTimerId = 0;
        }
        RestartRotationNow(false); // shuffled beside the loop, when the option is on
    } else if (m_nTimerId != 0) {
        m_wallPaper.PrefetchNext(); // the next tick's picture is from the new list
    }
    Q_EMIT listReady();
}

void CMainFrame::ShowScanProgress() {
    if (!IsScanning())
        return;
    m_scanProgressShown = true;
    const std::size_t count = m_listScan.Found();
    qCDebug(lcScan) << count << "pictures found so far";
    const QString found = QLocale().toString(static_cast<qulonglong>(count));
    m_trayIcon.SetTipText(
        murivo::Translated(murivo::TextId::kTrayScanProgress).arg(found).toStdU16String());
}

void CMainFrame::EndScanProgress() {
    if (std::exchange(m_scanTicking, false))
        m_timer->KillTimer(kScanProgressTimerId);
    if (std::exchange(m_scanProgressShown, false))
        m_trayIcon.SetTipText(murivo::Translated(murivo::TextId::kTrayTip).toStdU16String());
}
