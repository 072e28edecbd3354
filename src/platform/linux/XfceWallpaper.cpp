#include "platform/linux/XfceWallpaper.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

const QString kChannel = QStringLiteral("xfce4-desktop");

bool IsPictureProperty(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        "^/backdrop/screen[^/]+/monitor[^/]+/(workspace[^/]+/last-image|image-path)$"));
    return pattern.match(name).hasMatch();
}

QString ErrorText(const QDBusMessage& reply) {
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

XfceWallpaper::XfceWallpaper(QDBusConnection bus, MonitorNames monitors, int timeoutMs)
    : m_bus(std::move(bus)), m_monitors(std::move(monitors)), m_timeoutMs(timeoutMs) {}

QStringList XfceWallpaper::ScreenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    return names;
}

bool XfceWallpaper::Apply(const std::filesystem::path& picture) {
    std::string why;
    const std::string path = ReadablePicturePath(picture, why);
    if (path.empty()) {
        qCWarning(lcWallpaperXfce) << "cannot use" << picture.c_str() << ":" << why.c_str();
        return false;
    }
    // xfconf keeps strings, which must be UTF-8 on the bus.
    const QString value = QString::fromStdString(path);
    if (value.toStdString() != path) {
        qCWarning(lcWallpaperXfce) << "xfconf keeps file names as UTF-8; this one is not:"
                                   << QByteArray::fromStdString(path);
        return false;
    }

    QDBusMessage list = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/xfce/Xfconf"), kService, QStringLiteral("GetAllProperties"));
    list << kChannel << QStringLiteral("/backdrop");
    const QDBusMessage listed = m_bus.call(list, QDBus::Block, m_timeoutMs);
    QVariantMap existing;
    if (listed.type() == QDBusMessage::ReplyMessage && !listed.arguments().isEmpty()) {
        existing = qdbus_cast<QVariantMap>(listed.arguments().constFirst());
    } else if (listed.errorName() != QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound")) {
        // No /backdrop at all is a fresh desktop; anything else means no xfconf to talk to.
        qCWarning(lcWallpaperXfce) << "cannot read the desktop's settings:" << ErrorText(listed);
        return false;
    }

    // Property name -> the value it has now ("" for one we create).
    QMap<QString, QString> targets;
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (IsPictureProperty(it.key()))
            targets.insert(it.key(), it.value().toString());
    }
    if (targets.isEmpty()) {
        for (const QString& monitor : m_monitors()) {
            if (!monitor.isEmpty() && !monitor.contains(u'/'))
                targets.insert(QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image")
                                   .arg(monitor),
                               QString());
        }
    }
    if (targets.isEmpty()) {
        qCWarning(lcWallpaperXfce) << "no backdrop properties and no monitor names to make them";
        return false;
    }

    const auto set = [this](const QString& property, const QString& text) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, QStringLiteral("/org/xfce/Xfconf"), kService, QStringLiteral("SetProperty"));
        call << kChannel << property << QVariant::fromValue(QDBusVariant(text));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCWarning(lcWallpaperXfce) << "cannot set" << property << ":" << ErrorText(reply);
            return false;
        }
        return true;
    };
    bool allSet = true;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        // xfconfd does not announce a value that did not change, so xfdesktop would keep its
        // old picture of a file that changed under the same name: clear it first.
        if (it.value() == value && !set(it.key(), QString()))
            allSet = false;
        if (!set(it.key(), value))
            allSet = false;
    }
    if (allSet)
        qCInfo(lcWallpaperXfce) << "set" << targets.size() << "backdrop properties to" << value;
    return allSet;
}

} // namespace murivo
