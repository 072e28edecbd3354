#include "platform/linux/XfceWallpaper.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QRegularExpression>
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

XfceWallpaper::XfceWallpaper(QDBusConnection bus, MonitorLayout monitors, int timeoutMs)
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

bool XfceWallpaper::FindTargets(const std::vector<Monitor>& monitors,
                                QMap<QString, QString>& targets) const {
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

    // Every monitor that RandR names gets each workspace, also one that xfdesktop has not seen
    // yet (plugged in later, or xfdesktop not started yet): xfdesktop reads the property of its
    // monitor when it comes.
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
    for (const Monitor& monitor : monitors) {
        const QString name = QString::fromStdString(monitor.name);
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        for (const int n : workspaces) {
            const QString property =
                QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image")
                    .arg(name)
                    .arg(n);
            if (!targets.contains(property))
                targets.insert(property, QString());
        }
    }
    if (targets.isEmpty()) {
        qCWarning(lcWallpaperXfce) << "no backdrop properties and no monitor names to make them";
        return false;
    }
    return true;
}

bool XfceWallpaper::SetTargets(const QMap<QString, QString>& targets,
                               const std::function<const Outgoing&(const QString&)>& choose,
                               int& changed) {
    bool allSet = true;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        const QString value = QString::fromStdString(choose(it.key()).name);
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
    return allSet;
}

namespace {

// The path xfconf can take for `picture`, "" when it cannot.
std::string XfconfPath(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperXfce());
    if (path.empty())
        return path;
    // xfconf keeps strings, which must be UTF-8 on the bus.
    if (!IsUtf8(path)) {
        qCWarning(lcWallpaperXfce) << "xfconf keeps file names as UTF-8; this one is not:"
                                   << QByteArray::fromStdString(path);
        return {};
    }
    return path;
}

} // namespace

bool XfceWallpaper::Apply(const std::filesystem::path& picture) {
    Outgoing out{XfconfPath(picture), {}, &m_reloadName};
    if (out.path.empty())
        return false;
    QMap<QString, QString> targets;
    if (!FindTargets(m_monitors(), targets))
        return false;
    // xfdesktop ignores a value it already has; new contents under the same name come with the
    // path's other spelling, so the setting is never cleared (that shows the backdrop colour).
    out.name = m_reloadName.NameFor(out.path);
    int changed = 0;
    if (!SetTargets(
            targets, [&out](const QString&) -> const Outgoing& { return out; }, changed))
        return false;
    m_reloadName.Applied(out.path, out.name);
    qCInfo(lcWallpaperXfce) << "shows" << QString::fromStdString(out.name) << "in" << targets.size()
                            << "backdrop properties," << changed << "changed";
    return true;
}

bool XfceWallpaper::ApplyEach(const std::vector<MonitorPicture>& pictures) {
    // Property prefix of a monitor -> its picture.
    std::vector<std::pair<QString, Outgoing>> outgoing;
    std::vector<Monitor> monitors;
    for (const MonitorPicture& each : pictures) {
        // A name that is no property name's part gets no picture of its own.
        if (each.monitor.empty() || each.monitor.find('/') != std::string::npos)
            continue;
        Outgoing out{XfconfPath(each.picture), {}, &m_monitorReloadNames[each.monitor]};
        if (out.path.empty())
            return false;
        out.name = out.record->NameFor(out.path);
        outgoing.emplace_back(QStringLiteral("/backdrop/screen0/monitor%1/")
                                  .arg(QString::fromStdString(each.monitor)),
                              std::move(out));
        monitors.push_back({each.monitor});
    }
    QMap<QString, QString> targets;
    if (outgoing.empty() || !FindTargets(monitors, targets))
        return false;
    const auto choose = [&outgoing](const QString& property) -> const Outgoing& {
        for (const auto& [prefix, out] : outgoing) {
            if (property.startsWith(prefix))
                return out;
        }
        return outgoing.front().second;
    };
    int changed = 0;
    if (!SetTargets(targets, choose, changed))
        return false;
    for (const auto& [prefix, out] : outgoing)
        out.record->Applied(out.path, out.name);
    qCInfo(lcWallpaperXfce) << "shows a picture per monitor on" << outgoing.size() << "monitors in"
                            << targets.size() << "backdrop properties," << changed << "changed";
    return true;
}

} // namespace murivo
