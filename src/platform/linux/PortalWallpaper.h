#pragma once

#include <QDBusConnection>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Sets the wallpaper through the desktop portal (org.freedesktop.portal.Wallpaper
// SetWallpaperFile), for sandboxed programs and for Wayland desktops we do not know. The portal
// gets the open file, not its name; the desktop behind it stores the choice.
class PortalWallpaper : public IWallpaperSetter {
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr std::chrono::milliseconds kDefaultResponseTimeout{30'000};

    explicit PortalWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                             std::chrono::milliseconds responseTimeout = kDefaultResponseTimeout);

    // True only when the portal's request ends with response 0 (done) within the timeout; the
    // wait runs a local event loop. A set asked for while one waits fails at once.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "portal"; }

private:
    QDBusConnection m_bus;
    std::chrono::milliseconds m_responseTimeout;
    bool m_waiting = false;
};

} // namespace murivo
