#pragma once

#include <functional>
#include <string>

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

// The rules, in order: a known backend named by the Wallpaper key wins; otherwise (auto, or a
// name we don't know, or "command" without a usable command) a usable WallpaperCommand, then the
// first known desktop in XDG_CURRENT_DESKTOP (colon-separated, any case), XDG_SESSION_DESKTOP and
// DESKTOP_SESSION, then a desktop's own variable (KDE_FULL_SESSION, SWAYSOCK,
// HYPRLAND_INSTANCE_SIGNATURE), then the desktop portal when WAYLAND_DISPLAY is set, then plain
// X11 when DISPLAY is set.
WallpaperChoice ChooseWallpaper(const PlatformSettings& settings, const EnvLookup& env);

// Just the backend name of ChooseWallpaper.
std::string ChooseWallpaperBackend(const PlatformSettings& settings, const EnvLookup& env);

} // namespace murivo
