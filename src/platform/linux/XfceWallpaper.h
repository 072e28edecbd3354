#pragma once

#include <QDBusConnection>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"

namespace murivo {

// Sets the XFCE desktop's picture through its settings daemon (xfconf, org.xfce.Xfconf on the
// session bus), channel xfce4-desktop: every existing
// /backdrop/screen*/monitor*/workspace*/last-image (and the older .../image-path) property gets
// the path, and so does every workspace of every monitor that RandR names, created where
// xfdesktop has not made it yet. xfconfd keeps the values, and xfdesktop follows them.
class XfceWallpaper : public IWallpaperSetter {
public:
    static constexpr const char* kService = "org.xfce.Xfconf";
    using MonitorNames = std::function<QStringList()>;

    explicit XfceWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                           MonitorNames monitors = ScreenNames, int timeoutMs = 10'000);

    // The output names of the screens Qt knows (RandR names such as HDMI-1 under X11).
    static QStringList ScreenNames();

    // True only when every property took the path.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "xfce"; }

private:
    // The number of workspaces the window manager keeps in xfconf (1 when it keeps none).
    int WorkspaceCount() const;

    QDBusConnection m_bus;
    MonitorNames m_monitors;
    int m_timeoutMs;
    PictureReloadName m_reloadName;
};

} // namespace murivo
