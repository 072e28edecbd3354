#include "platform/WallpaperChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/DesktopEntryExec.h"

namespace murivo {
namespace {

// Desktop names as XDG_CURRENT_DESKTOP or DESKTOP_SESSION give them (lower case), and the backend
// that drives each. A new desktop is one more row.
struct DesktopRow {
    std::string_view desktop;
    std::string_view backend;
};

constexpr std::array kDesktops{
    DesktopRow{"gnome", "gnome"},
    DesktopRow{"gnome-classic", "gnome"},
    DesktopRow{"gnome-xorg", "gnome"},
    DesktopRow{"ubuntu", "gnome"},
    DesktopRow{"unity", "gnome"},
    DesktopRow{"budgie", "gnome"},
    DesktopRow{"budgie-desktop", "gnome"},
    DesktopRow{"pantheon", "gnome"},
    DesktopRow{"x-cinnamon", "cinnamon"},
    DesktopRow{"cinnamon", "cinnamon"},
    DesktopRow{"mate", "mate"},
    DesktopRow{"kde", "kde"},
    DesktopRow{"plasma", "kde"},
    DesktopRow{"plasmawayland", "kde"},
    DesktopRow{"plasmax11", "kde"},
    DesktopRow{"xfce", "xfce"},
    DesktopRow{"xubuntu", "xfce"},
    DesktopRow{"lxqt", "lxqt"},
    DesktopRow{"lxde", "lxde"},
    DesktopRow{"lxde-pi", "lxde"},
    DesktopRow{"sway", "sway"},
    DesktopRow{"hyprland", "hyprland"},
    // wlroots compositors without a wallpaper service of their own.
    DesktopRow{"river", "swaybg"},
    DesktopRow{"labwc", "swaybg"},
    DesktopRow{"dwl", "swaybg"},
    DesktopRow{"wayfire", "swaybg"},
    DesktopRow{"wlroots", "swaybg"},
};

// Variables whose mere presence names the desktop, looked at after the desktop names.
struct MarkerRow {
    const char* variable;
    std::string_view backend;
};

constexpr std::array kMarkers{
    MarkerRow{"KDE_FULL_SESSION", "kde"},
    MarkerRow{"SWAYSOCK", "sway"},
    MarkerRow{"HYPRLAND_INSTANCE_SIGNATURE", "hyprland"},
};

// Names the Wallpaper key may give besides "auto".
constexpr std::array<std::string_view, 13> kBackends{
    "gnome", "cinnamon", "mate",     "kde",    "xfce", "lxqt",   "lxde",
    "sway",  "swaybg",   "hyprland", "portal", "x11",  "command"};

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Trim(std::string_view text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The backend of the first known desktop in a colon-separated list of names, or "".
std::string_view BackendOfDesktops(std::string_view names) {
    while (!names.empty()) {
        const size_t colon = names.find(':');
        const std::string name = Lower(Trim(names.substr(0, colon)));
        for (const DesktopRow& row : kDesktops) {
            if (row.desktop == name)
                return row.backend;
        }
        if (colon == std::string_view::npos)
            break;
        names.remove_prefix(colon + 1);
    }
    return {};
}

bool CommandUsable(const std::string& command) {
    return SplitWords(command).has_value();
}

} // namespace

WallpaperChoice ChooseWallpaper(const PlatformSettings& settings, const EnvLookup& env) {
    const std::string wanted = Lower(Trim(settings.wallpaper));
    const bool hasCommand = !Trim(settings.wallpaperCommand).empty();
    const bool commandUsable = hasCommand && CommandUsable(settings.wallpaperCommand);
    std::string note; // why an explicit name was not taken
    bool misconfigured = false;

    const bool known = std::find(kBackends.begin(), kBackends.end(), wanted) != kBackends.end();
    if (known && (wanted != "command" || commandUsable))
        return {wanted, "Wallpaper=" + wanted + " in the settings", false, false};
    if (known) {
        note = "Wallpaper=command but WallpaperCommand is " +
               std::string(hasCommand ? "not a valid command" : "empty") + "; ";
        misconfigured = true;
    } else if (!wanted.empty() && wanted != "auto") {
        note = "unknown Wallpaper=" + settings.wallpaper + ", detecting instead; ";
        misconfigured = true;
    }

    if (commandUsable)
        return {"command", note + "WallpaperCommand is set", true, misconfigured};
    if (hasCommand) {
        note += "WallpaperCommand is not a valid command (unterminated quote?); ";
        misconfigured = true;
    }
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION"}) {
        const std::string desktops = env(variable);
        const std::string_view backend = BackendOfDesktops(desktops);
        if (!backend.empty()) {
            return {std::string(backend), note + variable + "=" + desktops, true, misconfigured};
        }
    }
    for (const MarkerRow& marker : kMarkers) {
        if (!env(marker.variable).empty()) {
            return {std::string(marker.backend), note + marker.variable + " is set", true,
                    misconfigured};
        }
    }
    // An unknown Wayland desktop: its X11 root window (Xwayland's) is never seen.
    if (!env("WAYLAND_DISPLAY").empty())
        return {"portal", note + "no known desktop, WAYLAND_DISPLAY is set", true, misconfigured};
    if (!env("DISPLAY").empty())
        return {"x11", note + "no known desktop, DISPLAY is set", true, misconfigured};
    return {"", note + "no known desktop, no WAYLAND_DISPLAY and no DISPLAY", true, misconfigured};
}

std::string ChooseWallpaperBackend(const PlatformSettings& settings, const EnvLookup& env) {
    return ChooseWallpaper(settings, env).backend;
}

} // namespace murivo
