#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/INotifyIcon.h"
#include "platform/qt/ITrayHostWatch.h"

class QMenu;
class QScreen;

namespace murivo {

// The notification area through QSystemTrayIcon, which speaks both tray protocols of Linux
// desktops (StatusNotifierItem over D-Bus and XEmbed) and the taskbar's of Windows. An add succeeds
// when a tray is there to take the icon. An icon added before any tray host exists is kept and
// shown as soon as one starts.
//
// Qt picks the protocol once, when the first QSystemTrayIcon is made, and never again; so no
// QSystemTrayIcon is made before a tray host of either kind is there, or an icon added before a
// StatusNotifierWatcher started would wait on XEmbed for ever.
//
// Broadcasts: "tray re-created" when a tray host appears (WatchTrayHosts in
// platform/qt/ITrayHostWatch.h tells it); "work area changed" when any screen's available
// geometry changes. Nothing polls.
//
// A StatusNotifierItem host asks the item for its menu and draws it itself, so an icon there is
// given the host menu (exported over D-Bus), and a single click, the one activation such hosts
// report, stands for the double-click. An XEmbed icon never gets that menu, or Qt would pop it
// up by itself on top of the one its window opens on the right click.
//
// On Windows the taskbar's notification area is always there, icons behave as XEmbed ones, and
// Qt puts its icons back itself when the taskbar is re-created.
class QtNotifyIcon final : public QObject, public INotifyIcon {
    Q_OBJECT
public:
    explicit QtNotifyIcon(QObject* parent = nullptr);
    ~QtNotifyIcon() override;

    bool Add(const NotifyIconData& data) override;
    bool Modify(const NotifyIconData& data) override;
    bool Delete(const NotifyIconData& data) override;
    HiddenWindow CreateHiddenWindow(MessageTarget windowProc) override;
    void DestroyHiddenWindow(HiddenWindow window) override;
    void SetHostMenu(std::uint32_t id, HostMenu menu) override;
    void RefreshHostMenu(std::uint32_t id) override;

    // How a Qt tray icon reaches its host; Qt settles it once, for the whole process, when the
    // first icon is made.
    enum class Protocol { kXEmbed, kStatusNotifierItem };

    // The mouse message that an activation of the icon stands for; 0 when it stands for none
    // (a single left click does nothing, as on Windows, except where the host reports
    // no double-click).
    static std::uint32_t MouseMessageFor(QSystemTrayIcon::ActivationReason reason,
                                         Protocol protocol = Protocol::kXEmbed);

    // The Qt icon behind an id; null when the id is not known or no tray host was there yet.
    const QSystemTrayIcon* TrayIconFor(std::uint32_t id) const;

    // Answers "is a tray host there?" in place of the session bus and the X server; empty puts
    // the real checks back. For tests.
    void SetTrayHostProbe(std::function<bool()> probe) { m_trayHostProbe = std::move(probe); }
    // Answers which protocol icons made from now on speak; empty puts Qt's own choice back
    // (XEmbed while a tray-host probe is set). For tests.
    void SetProtocolProbe(std::function<Protocol()> probe) { m_protocolProbe = std::move(probe); }
    // The protocol of a shown icon; XEmbed for an unknown id.
    Protocol ProtocolOf(std::uint32_t id) const;
    // The menu exported for icon `id`; null when it has none.
    const QMenu* HostMenuFor(std::uint32_t id) const;

    // A tray host appeared (the watchers call this): icons that waited for one are shown, then
    // the hidden windows hear that the tray was re-created.
    void OnTrayHostAppeared(const char* how);

private:
    struct Icon {
        std::unique_ptr<QSystemTrayIcon> tray; // made once a tray host is there
        Protocol protocol = Protocol::kXEmbed;
        MessageTarget target;
        std::uint32_t callbackMessage = 0;
        QIcon image;
        QString tip;
    };

    struct ExportedMenu {
        HostMenu menu;
        // Kept while the service lives: Qt's D-Bus icon keeps using a menu it was once given.
        std::unique_ptr<QMenu> widget;
    };

    bool TrayHostPresent() const;
    Protocol ProtocolOfNewIcons();
    void AttachHostMenu(std::uint32_t id, Icon& icon);
    void FillHostMenu(std::uint32_t id);
    void RunHostMenuCommand(std::uint32_t id, std::uint32_t cmdId);
    void Show(std::uint32_t id, Icon& icon);
    void ApplyFields(Icon& icon, const NotifyIconData& data);
    void Deliver(std::uint32_t id, QSystemTrayIcon::ActivationReason reason);
    void Broadcast(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void PostBroadcast(std::uint32_t message, std::uintptr_t wParam, const char* why);
    void WatchScreen(QScreen* screen);

    // Before the icons, so that the icons go first.
    std::map<std::uint32_t, ExportedMenu> m_hostMenus;
    std::map<std::uint32_t, Icon> m_icons;
    std::map<HiddenWindow, MessageTarget> m_hiddenWindows;
    HiddenWindow m_nextHiddenWindow = 1;
    std::unique_ptr<ITrayHostWatch> m_trayHosts;
    std::function<bool()> m_trayHostProbe;
    std::function<Protocol()> m_protocolProbe;
};

// The desktop's notify-icon service; null without a running QGuiApplication.
std::unique_ptr<INotifyIcon> CreateQtNotifyIcon();

} // namespace murivo
