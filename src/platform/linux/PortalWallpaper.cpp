#include "platform/linux/PortalWallpaper.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Collects the Response signal of one portal request.
class RequestResponse : public QObject {
    Q_OBJECT
public:
    std::optional<uint> code;

public Q_SLOTS:
    void OnResponse(uint response, const QVariantMap&) {
        if (!code) {
            code = response;
            Q_EMIT Arrived();
        }
    }

Q_SIGNALS:
    void Arrived();
};

// The request path the portal will use for our handle_token (so we can listen before calling).
QString ExpectedRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString NextToken() {
    static unsigned counter = 0;
    return QStringLiteral("murivo_%1_%2").arg(getpid()).arg(++counter);
}

bool Listen(QDBusConnection& bus, const QString& path, RequestResponse& receiver) {
    return bus.connect(PortalWallpaper::kService, path, kRequestInterface,
                       QStringLiteral("Response"), &receiver, SLOT(OnResponse(uint, QVariantMap)));
}

void StopListening(QDBusConnection& bus, const QString& path, RequestResponse& receiver) {
    bus.disconnect(PortalWallpaper::kService, path, kRequestInterface, QStringLiteral("Response"),
                   &receiver, SLOT(OnResponse(uint, QVariantMap)));
}

// Runs the event loop until the response arrives or the time is up.
void WaitForResponse(RequestResponse& response, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QObject::connect(&response, &RequestResponse::Arrived, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

const char* Meaning(uint code) {
    switch (code) {
    case 1:
        return "cancelled by the user";
    case 2:
        return "ended another way (refused or failed)";
    default:
        return "unknown";
    }
}

} // namespace

PortalWallpaper::PortalWallpaper(QDBusConnection bus, std::chrono::milliseconds responseTimeout)
    : m_bus(std::move(bus)), m_responseTimeout(responseTimeout) {}

bool PortalWallpaper::Apply(const std::filesystem::path& picture) {
    if (m_waiting) {
        qCWarning(lcWallpaperPortal) << "still waiting for the portal's last answer";
        return false;
    }
    std::string why;
    const int fd = OpenPictureFile(picture, why);
    if (fd < 0) {
        qCWarning(lcWallpaperPortal) << "cannot open" << picture.c_str() << ":" << why.c_str();
        return false;
    }
    const QDBusUnixFileDescriptor descriptor(fd); // holds its own duplicate
    close(fd);

    const QString token = NextToken();
    const QString expected = ExpectedRequestPath(m_bus, token);
    RequestResponse response;
    Listen(m_bus, expected, response);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Wallpaper"), QStringLiteral("SetWallpaperFile"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("show-preview"), false},
                              {QStringLiteral("set-on"), QStringLiteral("background")}};
    call << QString() << QVariant::fromValue(descriptor) << options;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 25'000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        StopListening(m_bus, expected, response);
        qCWarning(lcWallpaperPortal)
            << "the portal refused the request:" << reply.errorName() << reply.errorMessage();
        return false;
    }
    // Older portals ignore handle_token and pick their own path.
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (handle != expected && !handle.isEmpty())
        Listen(m_bus, handle, response);

    if (!response.code) {
        m_waiting = true;
        WaitForResponse(response, m_responseTimeout);
        m_waiting = false;
    }
    StopListening(m_bus, expected, response);
    if (handle != expected && !handle.isEmpty())
        StopListening(m_bus, handle, response);

    if (!response.code) {
        qCWarning(lcWallpaperPortal)
            << "no answer from the portal within" << m_responseTimeout.count() << "ms";
        return false;
    }
    if (*response.code != 0) {
        qCWarning(lcWallpaperPortal) << "the portal did not set the wallpaper: response"
                                     << *response.code << Meaning(*response.code);
        return false;
    }
    qCInfo(lcWallpaperPortal) << "the portal set" << picture.c_str();
    return true;
}

} // namespace murivo

#include "PortalWallpaper.moc"
