#include "platform/linux/DBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QLoggingCategory>
#include <filesystem>

#include "core/TrayMenu.h"
#include "murivo_adaptor.h"
#include "platform/linux/PictureFile.h"
#include "platform/qt/FileNames.h"

Q_LOGGING_CATEGORY(lcSessionBus, "murivo.dbus", QtWarningMsg)

namespace murivo {

namespace {

// Who holds a name on the bus: its connection, and the program behind it where the bus says.
QString OwnerOf(QDBusConnectionInterface& bus, const QString& name) {
    const QString owner = bus.serviceOwner(name).value();
    if (owner.isEmpty())
        return QStringLiteral("another connection");
    const QDBusReply<uint> pid = bus.servicePid(name);
    if (!pid.isValid())
        return owner;
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid.value()));
    QByteArray line;
    if (command.open(QIODevice::ReadOnly))
        line = command.read(512).replace('\0', ' ').trimmed();
    return QStringLiteral("%1 (process %2%3)")
        .arg(owner)
        .arg(pid.value())
        .arg(line.isEmpty() ? QString() : QStringLiteral(": ") + QString::fromLocal8Bit(line));
}

} // namespace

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
        // A Murivo of another settings file, most often; the commands still reach this one
        // through its socket.
        qCWarning(lcSessionBus).noquote()
            << "the session bus name" << kServiceName << "is taken by"
            << OwnerOf(*bus.interface(), QString::fromLatin1(kServiceName))
            << "- this Murivo is not on the bus";
        return false;
    }
    m_bRegistered = true;
    return true;
}

void DBusService::OnPictureShown(const std::filesystem::path& picture) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(picture, ignored);
    m_picture = ShownPath(full);
    m_pictureUri = QString::fromLatin1(PictureFileUrl(full.native()));
    Q_EMIT PictureChanged(m_picture, m_pictureUri);
    AnnounceProperties(
        {{QStringLiteral("Picture"), m_picture}, {QStringLiteral("PictureUri"), m_pictureUri}});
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
    AnnounceProperties({{QString::fromLatin1(name), value}});
}

void DBusService::AnnounceProperties(const QVariantMap& changed) {
    if (!m_bRegistered)
        return;
    QDBusMessage message = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    message << QString::fromLatin1(kInterfaceName) << changed << QStringList();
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
