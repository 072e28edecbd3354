#include "platform/linux/FreedesktopTrayHostWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace murivo {

namespace {

const char* const kStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";
const char* const kStatusNotifierWatcherPath = "/StatusNotifierWatcher";

std::uint32_t InternAtom(xcb_connection_t* connection, const std::string& name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return 0;
    }
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The screen number that the XEmbed tray selection is named after.
int DefaultScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        return 0;
    }
    std::free(host);
    return screen;
}

} // namespace

FreedesktopTrayHostWatch::FreedesktopTrayHostWatch(std::function<void(const char* how)> appeared)
    : m_appeared(std::move(appeared)) {
    WatchStatusNotifierWatcher();
    WatchXEmbedTrayManager();
}

FreedesktopTrayHostWatch::~FreedesktopTrayHostWatch() {
    if (m_managerAtom != 0) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void FreedesktopTrayHostWatch::WatchStatusNotifierWatcher() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    m_sniWatcher = new QDBusServiceWatcher(QString::fromLatin1(kStatusNotifierWatcher), bus,
                                           QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_sniWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { m_appeared("status notifier watcher registered"); });
    // A watcher that was there before its host: the host's arrival is the tray's.
    bus.connect(QString::fromLatin1(kStatusNotifierWatcher),
                QString::fromLatin1(kStatusNotifierWatcherPath),
                QString::fromLatin1(kStatusNotifierWatcher),
                QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(OnStatusNotifierHostRegistered()));
}

void FreedesktopTrayHostWatch::OnStatusNotifierHostRegistered() {
    m_appeared("status notifier host registered");
}

void FreedesktopTrayHostWatch::WatchXEmbedTrayManager() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    // A new tray manager announces itself with a MANAGER client message on the root window,
    // which Qt already listens to (structure notify on the root).
    m_managerAtom = InternAtom(x11->connection(), "MANAGER");
    m_traySelectionAtom =
        InternAtom(x11->connection(), "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreenNumber()));
    if (m_managerAtom == 0 || m_traySelectionAtom == 0) {
        m_managerAtom = 0;
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool FreedesktopTrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                                 qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == m_managerAtom && client->format == 32 &&
        client->data.data32[1] == m_traySelectionAtom) {
        m_appeared("xembed tray manager appeared");
    }
    return false;
}

bool FreedesktopTrayHostWatch::StatusNotifierHostRegistered() const {
    if (m_sniWatcher == nullptr) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kStatusNotifierWatcher),
        QString::fromLatin1(kStatusNotifierWatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QString::fromLatin1(kStatusNotifierWatcher),
                      QStringLiteral("IsStatusNotifierHostRegistered")});
    const QDBusMessage reply = m_sniWatcher->connection().call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

bool FreedesktopTrayHostWatch::TrayHostPresent() const {
    if (StatusNotifierHostRegistered()) {
        return true;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (m_traySelectionAtom != 0 && x11 != nullptr && x11->connection() != nullptr) {
        xcb_connection_t* connection = x11->connection();
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, m_traySelectionAtom), nullptr);
        const bool owned = reply != nullptr && reply->owner != XCB_NONE;
        std::free(reply);
        if (owned) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<ITrayHostWatch> WatchTrayHosts(std::function<void(const char* how)> appeared) {
    return std::make_unique<FreedesktopTrayHostWatch>(std::move(appeared));
}

} // namespace murivo
