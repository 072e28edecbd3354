#include "ui/QtNotifyIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "platform/qt/ITrayHostWatch.h"
#include "ui/QtTrayMenu.h"

namespace murivo {

namespace {

// Silent unless asked for with QT_LOGGING_RULES="murivo.tray.debug=true".
Q_LOGGING_CATEGORY(lcTray, "murivo.tray", QtCriticalMsg)

} // namespace

QtNotifyIcon::QtNotifyIcon(QObject* parent)
    : QObject(parent), m_trayHosts(WatchTrayHosts([this](const char* how) {
          // Queued: Qt re-embeds or re-registers its icons on the same event.
          QMetaObject::invokeMethod(
              this, [this, how] { OnTrayHostAppeared(how); }, Qt::QueuedConnection);
      })) {
    for (QScreen* screen : QGuiApplication::screens()) {
        WatchScreen(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &QtNotifyIcon::WatchScreen);
}

QtNotifyIcon::~QtNotifyIcon() {
    // Icons whose add failed may have been shown since; they leave with the service.
    for (auto& [id, icon] : m_icons) {
        qCDebug(lcTray) << "closing: removing icon" << id;
        if (icon.tray) {
            icon.tray->hide();
        }
    }
    m_icons.clear();
}

void QtNotifyIcon::WatchScreen(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this] { PostBroadcast(kWmSettingChange, kSpiSetWorkArea, "work area changed"); });
}

void QtNotifyIcon::PostBroadcast(std::uint32_t message, std::uintptr_t wParam, const char* why) {
    qCDebug(lcTray) << "notice:" << why;
    // Queued, so that Qt's own handling of the same event is done before the receivers add
    // their icons again.
    QMetaObject::invokeMethod(
        this, [this, message, wParam] { Broadcast(message, wParam, 0); }, Qt::QueuedConnection);
}

void QtNotifyIcon::OnTrayHostAppeared(const char* how) {
    qCDebug(lcTray) << "notice:" << how;
    bool waiting = false;
    for (const auto& [id, icon] : m_icons) {
        waiting = waiting || !icon.tray;
    }
    // A watcher without a host yet would make Qt settle on XEmbed: wait for the host.
    if (waiting && TrayHostPresent()) {
        for (auto& [id, icon] : m_icons) {
            if (!icon.tray) {
                Show(id, icon);
            }
        }
    }
    Broadcast(kWmTaskbarCreated, 0, 0);
}

QtNotifyIcon::Protocol QtNotifyIcon::ProtocolOfNewIcons() {
    if (m_protocolProbe) {
        return m_protocolProbe();
    }
    if (m_trayHostProbe) {
        return Protocol::kXEmbed;
    }
    // Qt asks the same question when it makes its first icon, and keeps the answer.
    static const Protocol qtChoice = m_trayHosts->StatusNotifierHostRegistered()
                                         ? Protocol::kStatusNotifierItem
                                         : Protocol::kXEmbed;
    return qtChoice;
}

bool QtNotifyIcon::TrayHostPresent() const {
    if (m_trayHostProbe) {
        return m_trayHostProbe();
    }
    return m_trayHosts->TrayHostPresent();
}

void QtNotifyIcon::Broadcast(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // A receiver may create or destroy hidden windows while it runs.
    const auto receivers = m_hiddenWindows;
    for (const auto& [handle, windowProc] : receivers) {
        if (m_hiddenWindows.count(handle) != 0) {
            windowProc(message, wParam, lParam);
        }
    }
}

INotifyIcon::HiddenWindow QtNotifyIcon::CreateHiddenWindow(MessageTarget windowProc) {
    if (!windowProc) {
        return 0;
    }
    const HiddenWindow handle = m_nextHiddenWindow++;
    m_hiddenWindows.emplace(handle, std::move(windowProc));
    return handle;
}

void QtNotifyIcon::DestroyHiddenWindow(HiddenWindow window) {
    m_hiddenWindows.erase(window);
}

void QtNotifyIcon::ApplyFields(Icon& icon, const NotifyIconData& data) {
    if (data.uFlags & kNifMessage) {
        icon.target = data.hWnd;
        icon.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & kNifIcon) {
        const auto* image = static_cast<const QIcon*>(data.hIcon);
        icon.image = image != nullptr ? *image : QIcon();
        if (icon.tray) {
            icon.tray->setIcon(icon.image);
        }
    }
    if (data.uFlags & kNifTip) {
        icon.tip = QString::fromStdU16String(data.szTip);
        if (icon.tray) {
            icon.tray->setToolTip(icon.tip);
        }
    }
}

void QtNotifyIcon::Show(std::uint32_t id, Icon& icon) {
    icon.protocol = ProtocolOfNewIcons();
    icon.tray = std::make_unique<QSystemTrayIcon>();
    connect(
        icon.tray.get(), &QSystemTrayIcon::activated, this,
        [this, id](QSystemTrayIcon::ActivationReason reason) { Deliver(id, reason); },
        Qt::QueuedConnection);
    icon.tray->setIcon(icon.image);
    icon.tray->setToolTip(icon.tip);
    // Before show: a host reads the item's menu path when the item registers.
    AttachHostMenu(id, icon);
    icon.tray->show();
}

void QtNotifyIcon::SetHostMenu(std::uint32_t id, HostMenu menu) {
    if (!menu.rows) {
        const auto it = m_hostMenus.find(id);
        if (it != m_hostMenus.end()) {
            it->second.menu = {};
            if (it->second.widget) {
                it->second.widget->clear();
            }
        }
        return;
    }
    m_hostMenus[id].menu = std::move(menu);
    const auto icon = m_icons.find(id);
    if (icon != m_icons.end()) {
        AttachHostMenu(id, icon->second);
    }
}

void QtNotifyIcon::RefreshHostMenu(std::uint32_t id) {
    const auto it = m_hostMenus.find(id);
    if (it != m_hostMenus.end() && it->second.widget && it->second.menu.rows) {
        FillHostMenu(id);
    }
}

void QtNotifyIcon::AttachHostMenu(std::uint32_t id, Icon& icon) {
    const auto it = m_hostMenus.find(id);
    if (!icon.tray || icon.protocol != Protocol::kStatusNotifierItem || it == m_hostMenus.end() ||
        !it->second.menu.rows ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    ExportedMenu& exported = it->second;
    if (!exported.widget) {
        exported.widget = std::make_unique<QMenu>();
        // The host shows the rows as they are at that moment.
        connect(exported.widget.get(), &QMenu::aboutToShow, this, [this, id] { FillHostMenu(id); });
        connect(exported.widget.get(), &QMenu::triggered, this, [this, id](QAction* action) {
            const std::uint32_t cmdId = CommandIdOf(action);
            // After the host's call has had its answer: a command may run a dialog of its own.
            QMetaObject::invokeMethod(
                this, [this, id, cmdId] { RunHostMenuCommand(id, cmdId); }, Qt::QueuedConnection);
        });
    }
    FillHostMenu(id);
    if (icon.tray->contextMenu() != exported.widget.get()) {
        icon.tray->setContextMenu(exported.widget.get());
    }
}

void QtNotifyIcon::FillHostMenu(std::uint32_t id) {
    const auto it = m_hostMenus.find(id);
    if (it == m_hostMenus.end() || !it->second.widget || !it->second.menu.rows) {
        return;
    }
    // Copied: reading the rows may change the menu's owner.
    const auto rows = it->second.menu.rows;
    FillQtMenu(*it->second.widget, rows());
}

void QtNotifyIcon::RunHostMenuCommand(std::uint32_t id, std::uint32_t cmdId) {
    const auto it = m_hostMenus.find(id);
    if (cmdId == 0 || it == m_hostMenus.end() || !it->second.menu.onCommand) {
        return;
    }
    qCDebug(lcTray) << "host menu command" << cmdId;
    // Copied: the command may take the menu away while it runs.
    const auto onCommand = it->second.menu.onCommand;
    onCommand(cmdId);
}

bool QtNotifyIcon::Add(const NotifyIconData& data) {
    Icon& icon = m_icons[data.uID];
    ApplyFields(icon, data);
    if (!icon.tray && TrayHostPresent()) {
        Show(data.uID, icon);
    } else if (icon.tray) {
        icon.tray->show();
    }
    const bool ok = icon.tray && !icon.image.isNull() && QSystemTrayIcon::isSystemTrayAvailable();
    qCDebug(lcTray) << "add icon" << data.uID << (ok ? "ok" : "failed");
    return ok;
}

bool QtNotifyIcon::Modify(const NotifyIconData& data) {
    const auto it = m_icons.find(data.uID);
    if (it == m_icons.end()) {
        return false;
    }
    ApplyFields(it->second, data);
    return it->second.tray && QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtNotifyIcon::Delete(const NotifyIconData& data) {
    const auto it = m_icons.find(data.uID);
    if (it == m_icons.end()) {
        return false;
    }
    if (it->second.tray) {
        it->second.tray->hide();
    }
    m_icons.erase(it);
    qCDebug(lcTray) << "delete icon" << data.uID << "ok";
    return true;
}

std::uint32_t QtNotifyIcon::MouseMessageFor(QSystemTrayIcon::ActivationReason reason,
                                            Protocol protocol) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        return kWmRButtonUp;
    case QSystemTrayIcon::DoubleClick:
        return kWmLButtonDblClk;
    case QSystemTrayIcon::Trigger:
        return protocol == Protocol::kStatusNotifierItem ? kWmLButtonDblClk : 0;
    default:
        return 0;
    }
}

void QtNotifyIcon::Deliver(std::uint32_t id, QSystemTrayIcon::ActivationReason reason) {
    const auto it = m_icons.find(id);
    if (it == m_icons.end() || !it->second.target) {
        return;
    }
    const std::uint32_t mouseMessage = MouseMessageFor(reason, it->second.protocol);
    if (mouseMessage == 0) {
        return;
    }
    // Copied: the receiver may delete the icon while it runs.
    const MessageTarget target = it->second.target;
    const std::uint32_t callbackMessage = it->second.callbackMessage;
    qCDebug(lcTray).nospace() << "callback 0x" << Qt::hex << callbackMessage << " id " << Qt::dec
                              << id << " lParam 0x" << Qt::hex << mouseMessage;
    target(callbackMessage, id, static_cast<std::intptr_t>(mouseMessage));
}

const QSystemTrayIcon* QtNotifyIcon::TrayIconFor(std::uint32_t id) const {
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? nullptr : it->second.tray.get();
}

QtNotifyIcon::Protocol QtNotifyIcon::ProtocolOf(std::uint32_t id) const {
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? Protocol::kXEmbed : it->second.protocol;
}

const QMenu* QtNotifyIcon::HostMenuFor(std::uint32_t id) const {
    const auto icon = m_icons.find(id);
    if (icon == m_icons.end() || !icon->second.tray) {
        return nullptr;
    }
    return icon->second.tray->contextMenu();
}

std::unique_ptr<INotifyIcon> CreateQtNotifyIcon() {
    if (qGuiApp == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtNotifyIcon>();
}

} // namespace murivo
