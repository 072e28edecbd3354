#include "app/MainFrame.h"

#include "core/TrayMenu.h"
#include "platform/INotifyIcon.h"
#include "text/TranslatedText.h"
#include "ui/QtNotifyIcon.h"
#include "ui/TrayIconImage.h"

// The notification-area icon's part of the frame.

void CMainFrame::PutTrayIconInPlace() {
    m_hTrayIcon = murivo::LoadTrayIconImage();
    m_trayIcon.SetNotifyIconFactory(&murivo::CreateQtNotifyIcon);
    // The program's own tip (CSystemTray::kTrayTip), in the user's language.
    m_trayIcon.SetTipText(murivo::Translated(murivo::TextId::kTrayTip).toStdU16String());
    // Hosts that draw the icon's menu themselves read the same rows, at the moment they show it.
    m_trayIcon.SetHostMenu({[this] { return murivo::BuildTrayMenu(m_nTimerId == 0); },
                            [this](std::uint32_t id) { OnTrayCommand(id); }});
    // The frame is the icon's window: its callback message comes to OnTrayIconNotify.
    m_trayIcon.Create(
        [this](std::uint32_t message, std::uintptr_t wParam,
               std::intptr_t lParam) -> std::intptr_t {
            if (message != murivo::kWmTrayIconNotify) {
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
    case murivo::kWmRButtonUp:
        ShowTrayMenu();
        break;
    case murivo::kWmLButtonDblClk:
        RunSettingsAndRestart();
        break;
    default:
        break;
    }
    return 1;
}
