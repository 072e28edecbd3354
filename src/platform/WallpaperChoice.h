#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "settings/PlatformSettings.h"

namespace murivo {

// Reads one environment variable; an unset variable reads as "".
using EnvLookup = std::function<std::string(const char*)>;

// Which wallpaper backend suits this session, and why, for the log.
struct WallpaperChoice {
    std::string backend;   // "gnome", "kde", "sway", "portal", "x11", "command"..., "" for none
    std::string reason;    // one short sentence for the log
    bool automatic = true; // found by looking at the session, not named in the settings
    bool misconfigured = false; // the [Platform] keys asked for something unusable
};

// What the choice reads of one wallpaper backend.
struct WallpaperBackendName {
    std::string_view name;        // as the Wallpaper key and the log give it
    std::string_view desktops;    // the desktop names (lower case) that choose it, colon-separated
    const char* marker = nullptr; // a variable whose mere presence names its desktop
};

// The rules, in order: a backend of `backends` named by the Wallpaper key wins; otherwise (auto,
// or a name we don't know, or "command" without a usable command) a usable WallpaperCommand, then
// the first desktop of `backends` in XDG_CURRENT_DESKTOP (colon-separated, any case),
// XDG_SESSION_DESKTOP and DESKTOP_SESSION, then the first backend in order whose marker variable
// is set (KDE_FULL_SESSION, SWAYSOCK, ...), then the desktop portal when WAYLAND_DISPLAY is set,
// then plain X11 when DISPLAY is set.
WallpaperChoice ChooseWallpaper(const PlatformSettings& settings, const EnvLookup& env,
                                std::span<const WallpaperBackendName> backends);

} // namespace murivo
