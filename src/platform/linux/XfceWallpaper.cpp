#include "platform/linux/XfceWallpaper.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/WallpaperLog.h"
#include "text/Utf8.h"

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

int XfceWallpaper::WorkspaceCount() const {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/xfce/Xfconf"),
                                                       kService, QStringLiteral("GetProperty"));
    call << QStringLiteral("xfwm4") << QStringLiteral("/general/workspace_count");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 1;
    // Bounded: a broken value must not make thousands of properties.
    return std::clamp(reply.arguments().constFirst().value<QDBusVariant>().variant().toInt(), 1,
                      32);
}

QStringList XfceWallpaper::ScreenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    return names;
}

bool XfceWallpaper::Apply(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperXfce());
    if (path.empty())
        return false;
    // xfconf keeps strings, which must be UTF-8 on the bus.
    if (!IsUtf8(path)) {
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

    // Property name -> the value it has now ("" for one we create). Every monitor that RandR
    // names gets each workspace, also one that xfdesktop has not seen yet (plugged in later, or
    // xfdesktop not started yet): xfdesktop reads the property of its monitor when it comes.
    QMap<QString, QString> targets;
    QSet<int> workspaces{0};
    static const QRegularExpression workspaceOf(QStringLiteral("/workspace(\\d+)/last-image$"));
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (!IsPictureProperty(it.key()))
            continue;
        targets.insert(it.key(), it.value().toString());
        const QRegularExpressionMatch number = workspaceOf.match(it.key());
        if (number.hasMatch())
            workspaces.insert(number.captured(1).toInt());
    }
    for (int n = 1; n < WorkspaceCount(); ++n)
        workspaces.insert(n);
    for (const QString& monitor : m_monitors()) {
        if (monitor.isEmpty() || monitor.contains(u'/'))
            continue;
        for (const int n : workspaces) {
            const QString property =
                QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image")
                    .arg(monitor)
                    .arg(n);
            if (!targets.contains(property))
                targets.insert(property, QString());
        }
    }
    if (targets.isEmpty()) {
        qCWarning(lcWallpaperXfce) << "no backdrop properties and no monitor names to make them";
        return false;
    }

    // xfdesktop ignores a value it already has; new contents under the same name come with the
    // path's other spelling, so the setting is never cleared (that shows the backdrop colour).
    const std::string name = m_reloadName.NameFor(path);
    const QString value = QString::fromStdString(name);
    bool allSet = true;
    int changed = 0;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        if (it.value() == value)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, QStringLiteral("/org/xfce/Xfconf"), kService, QStringLiteral("SetProperty"));
        call << kChannel << it.key() << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCWarning(lcWallpaperXfce) << "cannot set" << it.key() << ":" << ErrorText(reply);
            allSet = false;
        } else {
            ++changed;
        }
    }
    if (allSet) {
        m_reloadName.Applied(path, name);
        qCInfo(lcWallpaperXfce) << "shows" << value << "in" << targets.size()
                                << "backdrop properties," << changed << "changed";
    }
    return allSet;
}

} // namespace murivo
