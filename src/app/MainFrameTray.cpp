#include "app/MainFrame.h"

#include "platform/INotifyIcon.h"
#include "ui/TrayIconImage.h"

// The notification-area icon's part of the frame.

void CMainFrame::PutTrayIconInPlace() {
    m_hTrayIcon = LoadTrayIconImage();
    // The frame is the icon's window: its callback message comes to OnTrayIconNotify.
    m_trayIcon.Create(
        [this](std::uint32_t message, std::uintptr_t wParam,
               std::intptr_t lParam) -> std::intptr_t {
            if (message != murivo::wm::TrayIconNotify) {
                return 0;
            }
            return OnTrayIconNotify(wParam, lParam);
        },
        m_hTrayIcon.get());
}

void CMainFrame::DestroyTrayIconImage() {
    m_hTrayIcon.reset();
}

long CMainFrame::OnTrayIconNotify(std::uintptr_t, std::intptr_t lParam) {
    switch (static_cast<std::uint32_t>(lParam) & 0xFFFFu) {
    case murivo::wm::RButtonUp:
        ShowTrayMenu();
        break;
    case murivo::wm::LButtonDblClk:
        RunSettingsDialog();
        RestartRotation();
        break;
    default:
        break;
    }
    return 1;
}

// The menu and its commands are not built yet: a right-button release does nothing so far.
void CMainFrame::ShowTrayMenu() {}
