#include "platform/linux/WallpaperSelector.h"

#include <array>
#include <string_view>

#include "platform/WallpaperChoice.h"
#include "platform/linux/CommandWallpaper.h"
#include "platform/linux/GSettingsWallpaper.h"
#include "platform/linux/HyprpaperWallpaper.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/PcmanfmWallpaper.h"
#include "platform/linux/PortalWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/SwaybgWallpaper.h"
#include "platform/linux/WallpaperLog.h"
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/XfceWallpaper.h"

namespace murivo {
namespace {

// One row per backend: its name and the desktops that choose it, whether its service is here, how
// to make it, and what to try instead when a backend found by looking at the session turns out to
// be missing ("" for nothing). A new backend or desktop is one more row or name here.
struct BackendRow {
    WallpaperBackendName names;
    bool (*available)(const SessionProbe&);
    std::unique_ptr<IWallpaperSetter> (*create)(const PlatformSettings&);
    std::string_view fallback;
};

template <GSettingsWallpaper::Variant V> bool SchemaInstalled(const SessionProbe&) {
    return GSettingsWallpaper::IsAvailable(V);
}
template <GSettingsWallpaper::Variant V>
std::unique_ptr<IWallpaperSetter> MakeGSettings(const PlatformSettings&) {
    return std::make_unique<GSettingsWallpaper>(V);
}
// A root window only shows on an X11 desktop; under Wayland, Xwayland's root is never seen.
bool HasX11Desktop(const SessionProbe& probe) {
    return !probe.env("DISPLAY").empty() && probe.env("WAYLAND_DISPLAY").empty();
}
bool Always(const SessionProbe&) {
    return true;
}
std::unique_ptr<IWallpaperSetter> MakeX11(const PlatformSettings&) {
    return std::make_unique<X11RootWallpaper>();
}
std::unique_ptr<IWallpaperSetter> MakeCommand(const PlatformSettings& settings) {
    return std::make_unique<CommandWallpaper>(settings.wallpaperCommand);
}

bool PlasmaRuns(const SessionProbe& probe) {
    return probe.busNameAvailable(KdeWallpaper::kService);
}
std::unique_ptr<IWallpaperSetter> MakeKde(const PlatformSettings&) {
    return std::make_unique<KdeWallpaper>();
}
bool XfconfHere(const SessionProbe& probe) {
    return probe.busNameAvailable(XfceWallpaper::kService);
}
std::unique_ptr<IWallpaperSetter> MakeXfce(const PlatformSettings&) {
    return std::make_unique<XfceWallpaper>();
}
template <PcmanfmWallpaper::Variant V> bool PcmanfmHere(const SessionProbe& probe) {
    return probe.HasProgram(PcmanfmWallpaper::ProgramOf(V));
}
template <PcmanfmWallpaper::Variant V>
std::unique_ptr<IWallpaperSetter> MakePcmanfm(const PlatformSettings&) {
    return std::make_unique<PcmanfmWallpaper>(V);
}
bool SwayRuns(const SessionProbe& probe) {
    return probe.VariableNamesSocket("SWAYSOCK") && probe.HasProgram("swaymsg");
}
std::unique_ptr<IWallpaperSetter> MakeSway(const PlatformSettings&) {
    return std::make_unique<SwayWallpaper>();
}
bool SwaybgHere(const SessionProbe& probe) {
    return !probe.env("WAYLAND_DISPLAY").empty() && probe.HasProgram("swaybg");
}
std::unique_ptr<IWallpaperSetter> MakeSwaybg(const PlatformSettings&) {
    return std::make_unique<SwaybgWallpaper>();
}
bool HyprctlHere(const SessionProbe& probe) {
    return probe.HasProgram("hyprctl");
}
std::unique_ptr<IWallpaperSetter> MakeHyprpaper(const PlatformSettings&) {
    return std::make_unique<HyprpaperWallpaper>();
}
bool PortalHere(const SessionProbe& probe) {
    return probe.busNameAvailable(PortalWallpaper::kService);
}
std::unique_ptr<IWallpaperSetter> MakePortal(const PlatformSettings&) {
    return std::make_unique<PortalWallpaper>();
}

using Variant = GSettingsWallpaper::Variant;
using Pcmanfm = PcmanfmWallpaper::Variant;
const std::array kBackendRows{
    BackendRow{
        {"gnome", "gnome:gnome-classic:gnome-xorg:ubuntu:unity:budgie:budgie-desktop:pantheon"},
        SchemaInstalled<Variant::kGnome>,
        MakeGSettings<Variant::kGnome>,
        "x11"},
    BackendRow{{"cinnamon", "x-cinnamon:cinnamon"},
               SchemaInstalled<Variant::kCinnamon>,
               MakeGSettings<Variant::kCinnamon>,
               "x11"},
    BackendRow{
        {"mate", "mate"}, SchemaInstalled<Variant::kMate>, MakeGSettings<Variant::kMate>, "x11"},
    BackendRow{{"kde", "kde:plasma:plasmawayland:plasmax11", "KDE_FULL_SESSION"},
               PlasmaRuns,
               MakeKde,
               "x11"},
    BackendRow{{"xfce", "xfce:xubuntu"}, XfconfHere, MakeXfce, "x11"},
    BackendRow{{"lxqt", "lxqt"}, PcmanfmHere<Pcmanfm::kLxqt>, MakePcmanfm<Pcmanfm::kLxqt>, "x11"},
    BackendRow{
        {"lxde", "lxde:lxde-pi"}, PcmanfmHere<Pcmanfm::kLxde>, MakePcmanfm<Pcmanfm::kLxde>, "x11"},
    BackendRow{{"sway", "sway", "SWAYSOCK"}, SwayRuns, MakeSway, "swaybg"},
    // wlroots compositors without a wallpaper service of their own.
    BackendRow{{"swaybg", "river:labwc:dwl:wayfire:wlroots"}, SwaybgHere, MakeSwaybg, "portal"},
    BackendRow{{"hyprland", "hyprland", "HYPRLAND_INSTANCE_SIGNATURE"},
               HyprctlHere,
               MakeHyprpaper,
               "portal"},
    BackendRow{{"portal", ""}, PortalHere, MakePortal, "x11"},
    BackendRow{{"x11", ""}, HasX11Desktop, MakeX11, ""},
    BackendRow{{"command", ""}, Always, MakeCommand, ""},
};

const BackendRow* FindRow(std::string_view name) {
    for (const BackendRow& row : kBackendRows) {
        if (row.names.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace

std::vector<WallpaperBackendName> WallpaperBackendNames() {
    std::vector<WallpaperBackendName> names;
    for (const BackendRow& row : kBackendRows)
        names.push_back(row.names);
    return names;
}

std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings) {
    return CreateWallpaperSetter(settings, LiveSessionProbe());
}

std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings,
                                                        const SessionProbe& probe) {
    const WallpaperChoice choice = ChooseWallpaper(settings, probe.env, WallpaperBackendNames());
    if (choice.misconfigured)
        qCWarning(lcWallpaperChoice) << "[Platform]:" << choice.reason.c_str();

    const BackendRow* row = FindRow(choice.backend);
    // Named in the settings: used even when it looks missing, so the failure shows in the log.
    // Found by detection: a missing service hands over to the row's fallback.
    while (row && choice.automatic && !row->available(probe)) {
        const BackendRow* next = FindRow(row->fallback);
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->names.name.data()
                                  << "is not available here; trying"
                                  << (next ? next->names.name.data() : "nothing else");
        row = next;
    }
    if (!row) {
        qCWarning(lcWallpaperChoice)
            << "no way to set the wallpaper here:" << choice.reason.c_str();
        return nullptr;
    }
    if (!choice.automatic && !row->available(probe))
        qCWarning(lcWallpaperChoice)
            << "wallpaper backend" << row->names.name.data() << "was asked for but looks missing";
    if (row->names.name == choice.backend)
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->names.name.data() << "because"
                                  << choice.reason.c_str();
    else
        qCInfo(lcWallpaperChoice) << "wallpaper backend" << row->names.name.data() << "in place of"
                                  << choice.backend.c_str() << "chosen because"
                                  << choice.reason.c_str();
    return row->create(settings);
}

} // namespace murivo
