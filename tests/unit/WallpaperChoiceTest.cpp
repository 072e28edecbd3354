#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/WallpaperChoice.h"

namespace {

struct ChoiceCase {
    const char* what;
    std::string wallpaper;  // [Platform] Wallpaper
    std::string command;    // [Platform] WallpaperCommand
    std::string xdgDesktop; // XDG_CURRENT_DESKTOP, "" = unset
    std::string session;    // DESKTOP_SESSION
    std::string display;    // DISPLAY
    std::string backend;    // expected
    bool automatic;
    bool misconfigured;
    std::string reasonHas; // expected part of the reason
};

const ChoiceCase kCases[] = {
    {"GNOME", "auto", "", "GNOME", "", ":0", "gnome", true, false, "XDG_CURRENT_DESKTOP=GNOME"},
    {"Ubuntu's GNOME", "auto", "", "ubuntu:GNOME", "ubuntu", "", "gnome", true, false, ""},
    {"Budgie", "auto", "", "Budgie:GNOME", "", "", "gnome", true, false, ""},
    {"Unity", "auto", "", "Unity", "", "", "gnome", true, false, ""},
    {"Pantheon", "auto", "", "Pantheon", "", "", "gnome", true, false, ""},
    {"GNOME Classic", "auto", "", "GNOME-Classic:GNOME", "", "", "gnome", true, false, ""},
    {"Cinnamon as X-Cinnamon", "auto", "", "X-Cinnamon", "", ":0", "cinnamon", true, false, ""},
    {"Cinnamon in lower case", "auto", "", "cinnamon", "", "", "cinnamon", true, false, ""},
    {"MATE", "auto", "", "MATE", "", ":0", "mate", true, false, ""},
    {"a later known name in the list", "auto", "", "Foo:mate", "", "", "mate", true, false, ""},
    {"blanks around list items", "auto", "", " Foo : GNOME ", "", "", "gnome", true, false, ""},
    {"DESKTOP_SESSION when XDG is unset", "auto", "", "", "mate", "", "mate", true, false,
     "DESKTOP_SESSION=mate"},
    {"DESKTOP_SESSION when XDG is unknown", "auto", "", "KDE", "cinnamon", ":0", "cinnamon", true,
     false, ""},
    {"unknown desktop with a display", "auto", "", "KDE", "plasma", ":1", "x11", true, false,
     "DISPLAY"},
    {"no desktop, only a display", "auto", "", "", "", ":0", "x11", true, false, ""},
    {"nothing usable", "auto", "", "KDE", "", "", "", true, false, "no DISPLAY"},
    {"empty Wallpaper means auto", "", "", "GNOME", "", "", "gnome", true, false, ""},
    {"Auto in any case", " AUTO ", "", "MATE", "", "", "mate", true, false, ""},
    {"the user's command comes first", "auto", "feh --bg-fill %f", "GNOME", "", ":0", "command",
     true, false, "WallpaperCommand"},
    {"a blank command is no command", "auto", "  \t", "GNOME", "", "", "gnome", true, false, ""},
    {"a command that does not split", "auto", "feh \"%f", "GNOME", "", "", "gnome", true, true,
     "not a valid command"},
    {"an explicit name wins over everything", "mate", "feh %f", "GNOME", "gnome", ":0", "mate",
     false, false, "Wallpaper=mate"},
    {"explicit names ignore case and blanks", " X11 ", "", "GNOME", "", "", "x11", false, false,
     ""},
    {"explicit command", "command", "swaybg -i", "GNOME", "", "", "command", false, false, ""},
    {"explicit command but none set", "command", "", "GNOME", "", "", "gnome", true, true,
     "WallpaperCommand is empty"},
    {"explicit command that does not split", "command", "\"x", "", "", ":0", "x11", true, true,
     "not a valid command"},
    {"unknown explicit name is detected instead", "kde", "", "MATE", "", ":0", "mate", true, true,
     "unknown Wallpaper=kde"},
};

class WallpaperChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WallpaperChoiceTest, PicksTheBackendForTheSession) {
    const ChoiceCase& c = GetParam();
    PlatformSettings settings;
    settings.wallpaper = c.wallpaper;
    settings.wallpaperCommand = c.command;
    const std::map<std::string, std::string> environment{{"XDG_CURRENT_DESKTOP", c.xdgDesktop},
                                                         {"DESKTOP_SESSION", c.session},
                                                         {"DISPLAY", c.display}};
    const murivo::EnvLookup env = [&](const char* name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
    };

    const murivo::WallpaperChoice choice = murivo::ChooseWallpaper(settings, env);
    EXPECT_EQ(choice.backend, c.backend);
    EXPECT_EQ(choice.automatic, c.automatic);
    EXPECT_EQ(choice.misconfigured, c.misconfigured);
    EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << choice.reason;
    EXPECT_EQ(murivo::ChooseWallpaperBackend(settings, env), c.backend);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WallpaperChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& caseInfo) {
                             return "Case" + std::to_string(caseInfo.index);
                         });

} // namespace
