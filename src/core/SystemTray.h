#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/INotifyIcon.h"
#include "text/TextTable.h"

// The program's one icon in the notification area. Create puts it there, the two broadcasts of
// the notify-icon service (tray re-created, work area changed) put it back, and the destructor
// takes it away. The icon's mouse notifications go to the target given to Create.
class CSystemTray {
public:
    static constexpr std::uint32_t kTrayIconId = 132;
    // The tip in Korean; the icon shows it in the user's language.
    static inline const std::u16string kTrayTip = murivo::Utf16Text(murivo::TextId::kTrayTip);

    using NotifyIconFactory = std::function<std::unique_ptr<murivo::INotifyIcon>()>;

    // Uses the desktop's own notify-icon service, made by Create from the factory given with
    // SetNotifyIconFactory.
    CSystemTray();
    // Uses the given service, which must outlive this object.
    explicit CSystemTray(murivo::INotifyIcon& notifyIcon);
    ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Adds the icon; returns whether the tray took it. Without a target the notifications go to
    // the hidden window, which ignores them.
    bool Create(murivo::MessageTarget target, murivo::IconHandle icon);
    // Uses the given service, which must outlive this object; given before Create.
    void UseNotifyIcon(murivo::INotifyIcon& notifyIcon);
    // Makes the desktop's own service when Create finds none; without one, no icon.
    void SetNotifyIconFactory(NotifyIconFactory factory);
    // The tip Create puts on the icon, in place of kTrayTip (the frame gives it in the user's
    // language); after Create, the icon shows it from then on.
    void SetTipText(std::u16string tip);
    // The icon's menu for tray hosts that show it themselves; given before Create, it is in place
    // before the icon is added.
    void SetHostMenu(murivo::HostMenu menu);
    // The menu's rows have changed.
    void RefreshHostMenu();
    std::intptr_t OnTaskbarCreated(std::uintptr_t wParam, std::intptr_t lParam);
    void OnSettingChange(std::uint32_t flags, const char16_t* section);
    // The hidden window's procedure: the two broadcasts.
    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    const murivo::NotifyIconData& IconData() const { return m_iconData; }
    bool IsIconHidden() const { return m_bIconHidden; }
    bool IsIconRemoved() const { return m_bIconRemoved; }
    static int MaxTipLength() { return s_maxTipLength; }

private:
    bool AttachNotifyIcon();
    bool AddIcon();

    murivo::NotifyIconData m_iconData;
    bool m_bIconsSupported = false;
    bool m_bIconHidden = true;
    bool m_bIconRemoved = true;
    std::uint32_t m_addFlags = 0;

    murivo::INotifyIcon* m_pNotifyIcon = nullptr;
    std::unique_ptr<murivo::INotifyIcon> m_ownNotifyIcon;
    murivo::INotifyIcon::HiddenWindow m_hWnd = 0;
    murivo::HostMenu m_hostMenu;
    NotifyIconFactory m_notifyIconFactory;
    std::u16string m_strTip = kTrayTip;

    static inline int s_maxTipLength = 0;
};
