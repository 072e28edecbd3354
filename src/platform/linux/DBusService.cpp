#include "platform/linux/DBusService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>

#include "app/TrayMenu.h"
#include "murivo_adaptor.h"

namespace murivo {

DBusService::DBusService(std::function<void(unsigned)> command, std::function<bool()> paused,
                         EachMonitorSwitch eachMonitor, QObject* parent)
    : QObject(parent), m_command(std::move(command)), m_paused(std::move(paused)),
      m_eachMonitor(std::move(eachMonitor)) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    new MurivoAdaptor(this);
    m_bLastPaused = m_paused();
}

bool DBusService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object first: whoever waits for the name finds it in place.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this))
        return false;
    if (!bus.registerService(QString::fromLatin1(kServiceName))) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    m_bRegistered = true;
    return true;
}

void DBusService::OnPictureShown(const QString& picture) {
    m_picture = picture;
    Q_EMIT PictureChanged(picture);
    AnnounceProperty("Picture", picture);
}

void DBusService::OnPicturesShown(const QMap<QString, QString>& pictures) {
    if (pictures == m_pictures)
        return;
    m_pictures = pictures;
    AnnounceProperty("Pictures", QVariant::fromValue(pictures));
}

void DBusService::SetEachMonitor(bool on) {
    if (on == m_eachMonitor.get())
        return;
    m_eachMonitor.set(on);
    AnnounceProperty("EachMonitor", on);
}

void DBusService::OnRotationStateChanged() {
    const bool paused = m_paused();
    if (paused == m_bLastPaused)
        return;
    m_bLastPaused = paused;
    AnnounceProperty("Paused", paused);
}

void DBusService::AnnounceProperty(const char* name, const QVariant& value) {
    if (!m_bRegistered)
        return;
    QDBusMessage message = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    message << QString::fromLatin1(kInterfaceName)
            << QVariantMap{{QString::fromLatin1(name), value}} << QStringList();
    QDBusConnection::sessionBus().send(message);
}

// A method call is answered first; the command runs from the event loop after it, as a menu
// command does (the settings dialog would otherwise keep the caller waiting).
void DBusService::Run(unsigned commandId) {
    QMetaObject::invokeMethod(
        this, [this, commandId] { m_command(commandId); }, Qt::QueuedConnection);
}

void DBusService::Next() {
    Run(ID_TRAY_NEXT);
}
void DBusService::Previous() {
    Run(ID_TRAY_PREV);
}
void DBusService::Pause() {
    Run(ID_TRAY_PAUSE);
}
void DBusService::Settings() {
    Run(ID_TRAY_SETTINGS);
}
void DBusService::Navigate() {
    Run(ID_TRAY_NAVIGATE);
}
void DBusService::Quit() {
    Run(ID_APP_EXIT);
}

ISessionBusService* PublishOnSessionBus(std::function<void(unsigned)> command,
                                        std::function<bool()> paused, EachMonitorSwitch eachMonitor,
                                        QObject* parent) {
    auto* service =
        new DBusService(std::move(command), std::move(paused), std::move(eachMonitor), parent);
    if (!service->Register()) {
        delete service;
        return nullptr;
    }
    return service;
}

} // namespace murivo
