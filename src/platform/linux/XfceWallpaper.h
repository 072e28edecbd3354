#pragma once

#include <QDBusConnection>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"
#include "platform/linux/ScreenLayout.h"

namespace murivo {

// Sets the XFCE desktop's picture through its settings daemon (xfconf, org.xfce.Xfconf on the
// session bus), channel xfce4-desktop: every existing
// /backdrop/screen*/monitor*/workspace*/last-image (and the older .../image-path) property gets
// the path, and so does every workspace of every monitor that RandR names, created where
// xfdesktop has not made it yet. xfconfd keeps the values, and xfdesktop follows them. A picture
// per monitor goes to the properties of that monitor's name.
class XfceWallpaper : public IWallpaperSetter {
public:
    static constexpr const char* kService = "org.xfce.Xfconf";
    using MonitorLayout = std::function<std::vector<Monitor>()>;

    // `monitors`: by default the screens Qt knows (RandR names such as HDMI-1 under X11).
    explicit XfceWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                           MonitorLayout monitors = QtScreenLayout, int timeoutMs = 10'000);

    // True only when every property took the path.
    bool Apply(const std::filesystem::path& picture) override;
    std::vector<Monitor> Monitors() override { return m_monitors(); }
    // Each monitor's workspaces get its picture; properties of monitors not named get the first.
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override;
    std::string Name() const override { return "xfce"; }

private:
    // A picture as xfconf gets it: the path's spelling and the record that keeps it.
    struct Outgoing {
        std::string path;
        std::string name;
        PictureReloadName* record = nullptr;
    };

    // The number of workspaces the window manager keeps in xfconf (1 when it keeps none).
    int WorkspaceCount() const;
    // Every picture property to set, with the value it holds now ("" for one to create); false
    // when xfconf cannot be read or there is nothing to set.
    bool FindTargets(const std::vector<Monitor>& monitors, QMap<QString, QString>& targets) const;
    // Sets every target to the picture `choose` names for it; true when every one took it.
    bool SetTargets(const QMap<QString, QString>& targets,
                    const std::function<const Outgoing&(const QString& property)>& choose,
                    int& changed);

    QDBusConnection m_bus;
    MonitorLayout m_monitors;
    int m_timeoutMs;
    PictureReloadName m_reloadName;
    // One record per monitor name for pictures of their own.
    std::map<std::string, PictureReloadName> m_monitorReloadNames;
};

} // namespace murivo
