#pragma once

#include <QIcon>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>

#include "core/BackgroundScan.h"
#include "core/SystemTray.h"
#include "rotation/WallPaper.h"
#include "settings/DataStore.h"

class CWallNaviDlg;
namespace murivo {
class ITimerService;
class TrayMenuPopup;
} // namespace murivo

// The hidden main frame: owns the wallpaper list, the settings, the rotation timer, the tray icon
// and the navigation dialog. It never shows a window of its own.
class CMainFrame : public QObject {
    Q_OBJECT
public:
    static constexpr std::uintptr_t ROTATION_TIMER_ID = 100;
    // Ticks once a second while the folders are scanned, for the tray tip's count.
    static constexpr std::uintptr_t kScanProgressTimerId = 101;
    static constexpr std::uint32_t kScanProgressPeriodMs = 1000;

    // Null timer: Qt timers precise enough for a 24-hour period. Null notify icon: the desktop's
    // own notification area (QtNotifyIcon); a given one must outlive the frame.
    explicit CMainFrame(murivo::ITimerService* timer = nullptr,
                        murivo::INotifyIcon* notifyIcon = nullptr);
    ~CMainFrame() override;

    int OnCreate();
    void OnTimer(std::uintptr_t id);
    void OnDestroy();

    void StartRotationTimer(int intervalType);
    void StopRotationTimer();
    bool RestartRotation();
    bool RunSettingsDialog();
    // The icon's callback message: wParam is its id, lParam's low 16 bits the mouse message.
    long OnTrayIconNotify(std::uintptr_t wParam, std::intptr_t lParam);
    // Carries out the tray menu's command `id` (TrayMenu.h); any other id does nothing.
    void OnTrayCommand(unsigned id);
    // The handler a command message from the menu would reach. Both kinds of menu hand the chosen
    // id straight to OnTrayCommand instead, so this one does nothing and no command runs twice.
    void OnTrayMenuCommand();

    // Ends the program the way the exit command does: tear-down runs from the event loop.
    void PostClose();
    // Whether the folders are being scanned for a new list; the list in m_wallPaper stays in use
    // until the new one takes its place.
    bool IsScanning() const { return m_listScan.Running(); }
    // The pictures that scan has found so far.
    std::size_t ScannedPictures() const { return m_listScan.Found(); }

    CWallPaper m_wallPaper;
    std::uintptr_t m_nTimerId = 0;
    CSystemTray m_trayIcon;
    std::unique_ptr<QIcon> m_hTrayIcon;
    CDataStore m_dataStore;
    CWallNaviDlg* m_pNaviDlg = nullptr;

Q_SIGNALS:
    // Emitted once tear-down has run; the application quits its event loop on it.
    void frameDestroyed();
    // The rotation timer was started or stopped.
    void rotationStateChanged();
    // A scan of the folders has ended and its list is the one in use.
    void listReady();

private:
    // OnCreate's last step: load the tray image and add the icon (MainFrameTray.cpp).
    void PutTrayIconInPlace();
    // OnDestroy's last step (MainFrameTray.cpp).
    void DestroyTrayIconImage();
    // The icon's popup menu on a right-button release (MainFrameTray.cpp).
    void ShowTrayMenu();
    // OnDestroy's second step: the navigation dialog goes, if it was ever made.
    void DestroyNaviDlg();
    // The quick-navigation command: stops the rotation and shows the one navigation dialog.
    void ShowNaviDlg();
    // The settings command and the double-click: the dialog, then the rotation starts again.
    void RunSettingsAndRestart();
    void OpenUpdateSearch();
    // The list of the configured folders is scanned anew, off the event loop (MainFrameScan.cpp).
    void StartListScan();
    void OnListReady(CWallPaper& list);
    void CancelListScan();
    // At tear-down: no scan is left running.
    void EndListScans();
    void ShowScanProgress();
    void EndScanProgress();
    // The steps of RestartRotation once the list is complete; `shuffle` false for a list that
    // its scan has shuffled already.
    void RestartRotationNow(bool shuffle);

    std::unique_ptr<murivo::ITimerService> m_ownTimer;
    murivo::ITimerService* m_timer = nullptr;
    bool m_bDestroyed = false;
    bool m_bCreating = false;
    bool m_bCloseRequested = false;
    // The rotation starts anew once the list being scanned is ready; a stop clears it.
    bool m_restartWhenListed = false;
    bool m_scanTicking = false;
    bool m_scanProgressShown = false;
    std::chrono::steady_clock::time_point m_scanStart;
    // Built once: a click only relabels the pause row.
    std::unique_ptr<murivo::TrayMenuPopup> m_trayMenu;
    murivo::BackgroundScan m_listScan;
};
