#include "core/SystemTray.h"

#include <utility>

// The icon's animation and the tray's own popup menu are not built: nothing in this program
// starts an animation, and the icon's notifications always go to the frame.

CSystemTray::CSystemTray() = default;

CSystemTray::CSystemTray(murivo::INotifyIcon& notifyIcon) : m_pNotifyIcon(&notifyIcon) {}

CSystemTray::~CSystemTray() {
    // The menu's receiver goes with this object.
    if (m_bIconsSupported && m_hostMenu.rows) {
        m_pNotifyIcon->SetHostMenu(kTrayIconId, {});
    }
    if (m_bIconsSupported && !m_bIconRemoved) {
        m_iconData.uFlags = 0;
        if (m_pNotifyIcon->Delete(m_iconData)) {
            m_bIconHidden = true;
            m_bIconRemoved = true;
        }
    }
    if (m_hWnd != 0) {
        m_pNotifyIcon->DestroyHiddenWindow(m_hWnd);
    }
}

bool CSystemTray::AttachNotifyIcon() {
    if (m_pNotifyIcon == nullptr && m_notifyIconFactory) {
        m_ownNotifyIcon = m_notifyIconFactory();
        m_pNotifyIcon = m_ownNotifyIcon.get();
    }
    return m_pNotifyIcon != nullptr;
}

bool CSystemTray::Create(murivo::MessageTarget target, murivo::IconHandle icon) {
    // A desktop without a notify-icon service gets no icon and no hidden window.
    m_bIconsSupported = AttachNotifyIcon();
    if (!m_bIconsSupported) {
        return false;
    }
    s_maxTipLength = 128;
    if (m_hostMenu.rows) {
        m_pNotifyIcon->SetHostMenu(kTrayIconId, m_hostMenu);
    }

    // Its result does not matter: without it only the re-adds are lost.
    m_hWnd = m_pNotifyIcon->CreateHiddenWindow(
        [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            return WindowProc(message, wParam, lParam);
        });

    if (target) {
        m_iconData.hWnd = std::move(target);
    } else {
        m_iconData.hWnd = [this](std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
            return WindowProc(message, wParam, lParam);
        };
    }
    m_iconData.uID = kTrayIconId;
    m_iconData.uFlags = murivo::kNifMessage | murivo::kNifIcon | murivo::kNifTip;
    m_iconData.uCallbackMessage = murivo::kWmTrayIconNotify;
    m_iconData.hIcon = icon;
    m_iconData.szTip = m_strTip.substr(0, s_maxTipLength - 1);

    m_bIconHidden = false;
    m_addFlags = m_iconData.uFlags;
    const bool ok = m_pNotifyIcon->Add(m_iconData);
    m_bIconRemoved = m_bIconHidden = !ok;
    return ok;
}

void CSystemTray::UseNotifyIcon(murivo::INotifyIcon& notifyIcon) {
    m_pNotifyIcon = &notifyIcon;
}

void CSystemTray::SetNotifyIconFactory(NotifyIconFactory factory) {
    m_notifyIconFactory = std::move(factory);
}

void CSystemTray::SetTipText(std::u16string tip) {
    m_strTip = std::move(tip);
    if (!m_bIconsSupported)
        return; // Create puts it on the icon
    // Kept for the icon's re-adds as well; an icon that is in place shows it at once.
    m_iconData.szTip = m_strTip.substr(0, s_maxTipLength - 1);
    if (m_bIconHidden)
        return;
    m_iconData.uFlags = murivo::kNifTip;
    m_pNotifyIcon->Modify(m_iconData);
}

void CSystemTray::SetHostMenu(murivo::HostMenu menu) {
    m_hostMenu = std::move(menu);
    if (m_bIconsSupported) {
        m_pNotifyIcon->SetHostMenu(kTrayIconId, m_hostMenu);
    }
}

void CSystemTray::RefreshHostMenu() {
    if (m_bIconsSupported) {
        m_pNotifyIcon->RefreshHostMenu(kTrayIconId);
    }
}

bool CSystemTray::AddIcon() {
    m_iconData.uFlags = m_addFlags;
    const bool ok = m_pNotifyIcon->Add(m_iconData);
    m_bIconHidden = !ok;
    return ok;
}

// An icon whose add failed stays hidden: the notify-icon service shows it once a tray takes it.
std::intptr_t CSystemTray::OnTaskbarCreated(std::uintptr_t, std::intptr_t) {
    if (!m_bIconHidden) {
        AddIcon();
    }
    return 0;
}

void CSystemTray::OnSettingChange(std::uint32_t flags, const char16_t*) {
    if (flags != murivo::kSpiSetWorkArea) {
        return;
    }
    if (!m_bIconHidden) {
        AddIcon();
    }
}

std::intptr_t CSystemTray::WindowProc(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    switch (message) {
    case murivo::kWmTaskbarCreated:
        return OnTaskbarCreated(wParam, lParam);
    case murivo::kWmSettingChange:
        OnSettingChange(static_cast<std::uint32_t>(wParam),
                        reinterpret_cast<const char16_t*>(lParam));
        return 0;
    default:
        return 0;
    }
}
