#pragma once

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <string>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"

namespace murivo {

// Sets the picture of every Plasma desktop (5 and 6) that shows a plain image, through the
// shell's scripting interface on the session bus (org.kde.plasmashell /PlasmaShell
// evaluateScript). Plasma stores it in its own configuration, so it stays after a restart.
class KdeWallpaper : public IWallpaperSetter {
public:
    static constexpr const char* kService = "org.kde.plasmashell";

    explicit KdeWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                          int timeoutMs = 25'000);

    // The script that makes `imageUrl` the picture of every desktop using the image plugin. It
    // fails (and Plasma answers with an error) when no desktop uses that plugin.
    static QString ScriptFor(const QString& imageUrl);
    // The script that prints the picture (URL) of the first desktop using the image plugin.
    static QString ReadScript();
    // `text` as a double-quoted JavaScript string literal that is safe anywhere in a script.
    static QString JsStringLiteral(const QString& text);

    // True when Plasma ran the script without an error.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "kde"; }

private:
    // What Plasma's first image desktop holds, as a spelling of `path` ("" when it cannot tell).
    std::string HeldPath(const std::string& path) const;

    QDBusConnection m_bus;
    int m_timeoutMs;
    PictureReloadName m_reloadName;
};

} // namespace murivo
