#include "platform/linux/WallpaperSelector.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/WallpaperChoice.h"
#include "platform/linux/CommandWallpaper.h"
#include "platform/linux/GSettingsWallpaper.h"
#include "platform/linux/WallpaperLog.h"
#include "platform/linux/X11RootWallpaper.h"

namespace murivo {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// One row per backend: whether its service is here, how to make it, and what to try instead
// when a backend found by looking at the session turns out to be missing ("" for nothing).
struct BackendRow {
    std::string_view name;
    bool (*available)();
    std::unique_ptr<IWallpaperSetter> (*create)(const PlatformSettings&);
    std::string_view fallback;
};

template <GSettingsWallpaper::Variant V> bool SchemaInstalled() {
    return GSettingsWallpaper::IsAvailable(V);
}
template <GSettingsWallpaper::Variant V>
std::unique_ptr<IWallpaperSetter> MakeGSettings(const PlatformSettings&) {
    return std::make_unique<GSettingsWallpaper>(V);
}
bool HasDisplay() {
    return !Environment("DISPLAY").empty();
}
bool Always() {
    return true;
}
std::unique_ptr<IWallpaperSetter> MakeX11(const PlatformSettings&) {
    return std::make_unique<X11RootWallpaper>();
}
std::unique_ptr<IWallpaperSetter> MakeCommand(const PlatformSettings& settings) {
    return std::make_unique<CommandWallpaper>(settings.wallpaperCommand);
}

using Variant = GSettingsWallpaper::Variant;
const std::array kBackendRows{
    BackendRow{"gnome", SchemaInstalled<Variant::Gnome>, MakeGSettings<Variant::Gnome>, "x11"},
    BackendRow{"cinnamon", SchemaInstalled<Variant::Cinnamon>, MakeGSettings<Variant::Cinnamon>,
               "x11"},
    BackendRow{"mate", SchemaInstalled<Variant::Mate>, MakeGSettings<Variant::Mate>, "x11"},
    BackendRow{"x11", HasDisplay, MakeX11, ""},
    BackendRow{"command", Always, MakeCommand, ""},
};

const BackendRow* FindRow(std::string_view name) {
    for (const BackendRow& row : kBackendRows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings) {
    const WallpaperChoice choice = ChooseWallpaper(settings, Environment);
    if (choice.misconfigured)
        qCWarning(lcWallpaperChoice) << "[Platform]:" << choice.reason.c_str();

    const BackendRow* row = FindRow(choice.backend);
    // Named in the settings: used even when it looks missing, so the failure shows in the log.
    // Found by detection: a missing service hands over to the row's fallback.
    while (row && choice.automatic && !row->available()) {
        const BackendRow* next = FindRow(row->fallback);
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->name.data()
                                  << "is not available here; trying"
                                  << (next ? next->name.data() : "nothing else");
        row = next;
    }
    if (!row) {
        qCWarning(lcWallpaperChoice)
            << "no way to set the wallpaper here:" << choice.reason.c_str();
        return nullptr;
    }
    if (!choice.automatic && !row->available())
        qCWarning(lcWallpaperChoice)
            << "wallpaper backend" << row->name.data() << "was asked for but looks missing";
    if (row->name == choice.backend)
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->name.data() << "because"
                                  << choice.reason.c_str();
    else
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->name.data() << "in place of"
                                  << choice.backend.c_str() << "chosen because"
                                  << choice.reason.c_str();
    return row->create(settings);
}

} // namespace murivo
