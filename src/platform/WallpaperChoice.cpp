#include "platform/WallpaperChoice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/DesktopEntryExec.h"

namespace murivo {
namespace {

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

bool ListHas(std::string_view names, std::string_view wanted) {
    while (true) {
        const size_t colon = names.find(':');
        if (names.substr(0, colon) == wanted)
            return true;
        if (colon == std::string_view::npos)
            return false;
        names.remove_prefix(colon + 1);
    }
}

// The backend of the first known desktop in a colon-separated list of names, or "".
std::string_view BackendOfDesktops(std::string_view names,
                                   std::span<const WallpaperBackendName> backends) {
    while (!names.empty()) {
        const size_t colon = names.find(':');
        const std::string name = Lower(Trim(names.substr(0, colon)));
        for (const WallpaperBackendName& backend : backends) {
            if (!name.empty() && ListHas(backend.desktops, name))
                return backend.name;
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

WallpaperChoice ChooseWallpaper(const PlatformSettings& settings, const EnvLookup& env,
                                std::span<const WallpaperBackendName> backends) {
    const std::string wanted = Lower(Trim(settings.wallpaper));
    const bool hasCommand = !Trim(settings.wallpaperCommand).empty();
    const bool commandUsable = hasCommand && CommandUsable(settings.wallpaperCommand);
    std::string note; // why an explicit name was not taken
    bool misconfigured = false;

    const bool known = std::any_of(backends.begin(), backends.end(),
                                   [&](const WallpaperBackendName& b) { return b.name == wanted; });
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
        const std::string_view backend = BackendOfDesktops(desktops, backends);
        if (!backend.empty()) {
            return {std::string(backend), note + variable + "=" + desktops, true, misconfigured};
        }
    }
    for (const WallpaperBackendName& backend : backends) {
        if (backend.marker != nullptr && !env(backend.marker).empty()) {
            return {std::string(backend.name), note + backend.marker + " is set", true,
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

} // namespace murivo
