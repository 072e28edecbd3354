#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/TrayMenuItem.h"

namespace murivo {

// Message values shared by the tray logic, the notify-icon services and the windows that receive
// the icon's notifications. They keep the Win32 numbers (WM_SETTINGCHANGE, WM_LBUTTONDBLCLK,
// WM_RBUTTONUP, WM_APP + 123) so that both builds agree.
inline constexpr std::uint32_t kWmSettingChange = 0x001A;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kWmRButtonUp = 0x0205;
// The icon's callback message (application range + 123).
inline constexpr std::uint32_t kWmTrayIconNotify = 0x807B;
// Broadcast after the tray was re-created ("TaskbarCreated"); an id from the registered-message
// range.
inline constexpr std::uint32_t kWmTaskbarCreated = 0xC0DE;

// wParam of kWmSettingChange when the desktop's work area changed (SPI_SETWORKAREA).
inline constexpr std::uint32_t kSpiSetWorkArea = 47;

// Which fields of NotifyIconData a request carries (NIF_MESSAGE, NIF_ICON, NIF_TIP).
inline constexpr std::uint32_t kNifMessage = 0x1;
inline constexpr std::uint32_t kNifIcon = 0x2;
inline constexpr std::uint32_t kNifTip = 0x4;

// A window procedure: what stands in for a window handle. Empty means no window.
using MessageTarget = std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wParam,
                                                  std::intptr_t lParam)>;

// An icon image that only the service knows how to read (a QIcon for the Qt service). The caller
// keeps it alive during a request; the service copies what it needs.
using IconHandle = const void*;

// One icon as the tray knows it. uID names the icon in every request.
struct NotifyIconData {
    // Receives uCallbackMessage with wParam uID and the mouse message in lParam's low 16 bits.
    MessageTarget hWnd;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    IconHandle hIcon = nullptr;
    std::u16string szTip;
};

// The icon's menu for a tray host that draws an item's menu itself and reports no right click
// (the D-Bus StatusNotifierItem hosts). The rows are read each time the host may show them; the
// row the user picks comes back once, later from the event loop.
struct HostMenu {
    std::function<std::vector<TrayMenuItem>()> rows;
    std::function<void(std::uint32_t cmdId)> onCommand;
};

// The desktop's notification area. Every request reports whether the tray took it.
class INotifyIcon {
public:
    // A receiver of broadcasts; 0 is none.
    using HiddenWindow = std::uint64_t;

    virtual ~INotifyIcon() = default;

    virtual bool Add(const NotifyIconData& data) = 0;
    virtual bool Modify(const NotifyIconData& data) = 0;
    virtual bool Delete(const NotifyIconData& data) = 0;

    // Registers a window for the two broadcasts after which icons must be added again:
    // kWmTaskbarCreated when the tray was re-created, and kWmSettingChange with kSpiSetWorkArea
    // in wParam when the work area changed. Both arrive later from the event loop, never inside
    // a request. Returns 0 when no receiver could be made.
    virtual HiddenWindow CreateHiddenWindow(MessageTarget windowProc) = 0;
    virtual void DestroyHiddenWindow(HiddenWindow window) = 0;

    // Gives icon `id` a menu for hosts that show it themselves; a menu without rows takes it
    // away. Hosts that report clicks never see it: their right click reaches the icon's window.
    virtual void SetHostMenu(std::uint32_t id, HostMenu menu) {
        (void)id;
        (void)menu;
    }
    // The rows have changed: a host holding a copy of the menu gets them again.
    virtual void RefreshHostMenu(std::uint32_t id) { (void)id; }
};

} // namespace murivo
