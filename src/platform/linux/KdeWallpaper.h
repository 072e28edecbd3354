#pragma once

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"
#include "platform/linux/ScreenLayout.h"

namespace murivo {

// Sets the picture of every Plasma desktop (5 and 6) that shows a plain image, through the
// shell's scripting interface on the session bus (org.kde.plasmashell /PlasmaShell
// evaluateScript). Plasma stores it in its own configuration, so it stays after a restart. A
// picture per monitor goes to the desktop of the screen at that monitor's place.
class KdeWallpaper : public IWallpaperSetter {
public:
    static constexpr const char* kService = "org.kde.plasmashell";
    using MonitorLayout = std::function<std::vector<Monitor>()>;
    // A monitor's top left corner and its picture's URL.
    struct PlacedImage {
        int x = 0;
        int y = 0;
        QString url;
    };

    // `monitors`: by default the screens Qt knows, in the same logical units as Plasma's.
    explicit KdeWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                          int timeoutMs = 25'000, MonitorLayout monitors = QtScreenLayout);

    // The script that makes `imageUrl` the picture of every desktop using the image plugin. It
    // fails (and Plasma answers with an error) when no desktop uses that plugin.
    static QString ScriptFor(const QString& imageUrl);
    // The script that gives every image desktop the picture of the monitor at its screen's top
    // left corner, and the first picture where no monitor is there.
    static QString ScriptForEach(const std::vector<PlacedImage>& images);
    // The script that prints the picture (URL) of the first desktop using the image plugin.
    static QString ReadScript();
    // `text` as a double-quoted JavaScript string literal that is safe anywhere in a script.
    static QString JsStringLiteral(const QString& text);

    // True when Plasma ran the script without an error.
    bool Apply(const std::filesystem::path& picture) override;
    std::vector<Monitor> Monitors() override { return m_monitors(); }
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override;
    std::string Name() const override { return "kde"; }

private:
    // Runs a script that writes pictures; true when Plasma ran it without an error.
    bool RunScript(const QString& script);

    // What Plasma's first image desktop holds, as a spelling of `path` ("" when it cannot tell).
    std::string HeldPath(const std::string& path) const;

    QDBusConnection m_bus;
    int m_timeoutMs;
    MonitorLayout m_monitors;
    PictureReloadName m_reloadName;
    // One record per monitor name for pictures of their own.
    std::map<std::string, PictureReloadName> m_monitorReloadNames;
};

} // namespace murivo
