/*
 * Sends a notice to the desktop's notification service over the session bus and calls `failed`
 * when that cannot be done, either at once or when an error reply arrives.
 */
#include "platform/qt/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace murivo {

// `failed` may run before this returns (no bus) or later from the event loop. If `context` is
// destroyed first, the pending watcher goes with it and `failed` is not called.
void ShowDesktopNotice(const QString& summary, const QString& body, QObject* context,
                       std::function<void()> failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed();
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Order and types must match Notify's signature: 0u replaces no earlier notice, -1 leaves the
    // expiry time to the service.
    notify << QStringLiteral("Murivo") << 0u << QStringLiteral("net.murivo.Murivo") << summary
           << body << QStringList() << QVariantMap() << -1;
    // Asynchronous: a notification service that is slow to start never holds the loop up.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             failed(); // no notification service on this bus
                         call->deleteLater();
                     });
}

} // namespace murivo
