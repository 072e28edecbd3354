#include "platform/qt/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace murivo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A click on the notice itself, which most services show no button for.
const QString kDefaultKey = QStringLiteral("default");
// The button.
const QString kButtonKey = QStringLiteral("open");

// Hears the service's signals for one notice until it closes.
class NoticeWatch : public QObject {
    Q_OBJECT
public:
    NoticeWatch(QDBusConnection bus, std::function<void()> run, QObject* parent)
        : QObject(parent), m_bus(std::move(bus)), m_run(std::move(run)) {
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(OnActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(OnClosed(uint, uint)));
    }
    // The notice's id, from Notify's answer; signals that come before it name no notice yet.
    void SetId(uint id) { m_id = id; }

public Q_SLOTS:
    void OnActionInvoked(uint id, const QString& key) {
        if (m_id == 0 || id != m_id || (key != kDefaultKey && key != kButtonKey))
            return;
        m_run();
    }
    void OnClosed(uint id, uint) {
        if (m_id != 0 && id == m_id)
            deleteLater();
    }

private:
    QDBusConnection m_bus;
    std::function<void()> m_run;
    uint m_id = 0;
};

} // namespace

void ShowDesktopNotice(const QString& summary, const QString& body, QObject* context,
                       std::function<void()> failed, NoticeAction action) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed();
        return;
    }
    QStringList actions;
    NoticeWatch* watch = nullptr;
    if (action.run) {
        actions << kDefaultKey << action.label << kButtonKey << action.label;
        watch = new NoticeWatch(bus, std::move(action.run), context);
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    notify << QStringLiteral("Murivo") << 0u << QStringLiteral("net.murivo.Murivo") << summary
           << body << actions << QVariantMap() << -1;
    // Asynchronous: a notification service that is slow to start never holds the loop up.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [failed = std::move(failed), watch](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isError()) {
                             delete watch;
                             failed(); // no notification service on this bus
                         } else if (watch != nullptr) {
                             watch->SetId(reply.value());
                         }
                         call->deleteLater();
                     });
}

} // namespace murivo

#include "DesktopNotice.moc"
