#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/WallpaperChoice.h"
#include "platform/linux/WallpaperSelector.h"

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
    // Further variables (XDG_SESSION_DESKTOP, WAYLAND_DISPLAY, SWAYSOCK...), all others unset.
    std::vector<std::pair<std::string, std::string>> more = {};
};

using Vars = std::vector<std::pair<std::string, std::string>>;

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
    {"DESKTOP_SESSION when XDG is unknown", "auto", "", "Enlightenment", "cinnamon", ":0",
     "cinnamon", true, false, ""},
    {"unknown desktop with a display", "auto", "", "Enlightenment", "enlightenment", ":1", "x11",
     true, false, "DISPLAY"},
    {"no desktop, only a display", "auto", "", "", "", ":0", "x11", true, false, ""},
    {"nothing usable", "auto", "", "Enlightenment", "", "", "", true, false, "no DISPLAY"},
    // The desktops beyond the GNOME family.
    {"KDE", "auto", "", "KDE", "plasma", ":0", "kde", true, false, "XDG_CURRENT_DESKTOP=KDE"},
    {"KDE by its session name", "auto", "", "", "plasmawayland", "", "kde", true, false,
     "DESKTOP_SESSION"},
    {"KDE_FULL_SESSION alone", "auto", "", "", "", ":0", "kde", true, false, "KDE_FULL_SESSION",
     Vars{{"KDE_FULL_SESSION", "true"}}},
    {"XFCE", "auto", "", "XFCE", "xfce", ":0", "xfce", true, false, ""},
    {"LXQt", "auto", "", "LXQt", "lxqt", ":0", "lxqt", true, false, ""},
    {"LXDE", "auto", "", "LXDE", "LXDE", ":0", "lxde", true, false, ""},
    {"Raspberry Pi's LXDE", "auto", "", "LXDE-pi", "", ":0", "lxde", true, false, ""},
    {"sway by name", "auto", "", "sway", "", "", "sway", true, false, ""},
    {"sway by its socket", "auto", "", "", "", "", "sway", true, false, "SWAYSOCK",
     Vars{{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}},
    {"Hyprland by XDG_CURRENT_DESKTOP", "auto", "", "Hyprland", "", "", "hyprland", true, false,
     ""},
    {"Hyprland by XDG_SESSION_DESKTOP", "auto", "", "", "", "", "hyprland", true, false,
     "XDG_SESSION_DESKTOP=Hyprland", Vars{{"XDG_SESSION_DESKTOP", "Hyprland"}}},
    {"Hyprland by its instance", "auto", "", "", "", "", "hyprland", true, false, "",
     Vars{{"HYPRLAND_INSTANCE_SIGNATURE", "abc"}, {"WAYLAND_DISPLAY", "wayland-1"}}},
    {"another wlroots compositor", "auto", "", "river", "", "", "swaybg", true, false, "",
     Vars{{"WAYLAND_DISPLAY", "wayland-1"}}},
    {"unknown Wayland desktop", "auto", "", "Enlightenment", "", "", "portal", true, false,
     "WAYLAND_DISPLAY", Vars{{"WAYLAND_DISPLAY", "wayland-0"}}},
    {"unknown Wayland desktop with Xwayland", "auto", "", "", "", ":1", "portal", true, false, "",
     Vars{{"WAYLAND_DISPLAY", "wayland-0"}}},
    {"a known name beats the Wayland portal", "auto", "", "GNOME", "", ":1", "gnome", true, false,
     "", Vars{{"WAYLAND_DISPLAY", "wayland-0"}}},
    {"XDG_CURRENT_DESKTOP beats the other variables", "auto", "", "XFCE", "plasma", ":0", "xfce",
     true, false, "", Vars{{"XDG_SESSION_DESKTOP", "sway"}, {"KDE_FULL_SESSION", "true"}}},
    {"a name beats a desktop's own variable", "auto", "", "", "mate", ":0", "mate", true, false, "",
     Vars{{"SWAYSOCK", "/tmp/sock"}}},
    {"the user's command beats KDE", "auto", "feh %f", "KDE", "", ":0", "command", true, false, "",
     Vars{{"KDE_FULL_SESSION", "true"}}},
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
    {"unknown explicit name is detected instead", "kwin", "", "MATE", "", ":0", "mate", true, true,
     "unknown Wallpaper=kwin"},
    {"explicit kde", "KDE", "", "GNOME", "", ":0", "kde", false, false, "Wallpaper=kde"},
    {"explicit xfce", "xfce", "", "", "", "", "xfce", false, false, ""},
    {"explicit lxqt", "lxqt", "", "", "", "", "lxqt", false, false, ""},
    {"explicit lxde", "lxde", "", "", "", "", "lxde", false, false, ""},
    {"explicit sway", "sway", "", "GNOME", "", "", "sway", false, false, ""},
    {"explicit swaybg", "swaybg", "", "sway", "", "", "swaybg", false, false, ""},
    {"explicit hyprland", "hyprland", "", "", "", "", "hyprland", false, false, ""},
    {"explicit portal", "portal", "", "KDE", "", ":0", "portal", false, false, ""},
};

class WallpaperChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WallpaperChoiceTest, PicksTheBackendForTheSession) {
    const ChoiceCase& c = GetParam();
    murivo::PlatformSettings settings;
    settings.wallpaper = c.wallpaper;
    settings.wallpaperCommand = c.command;
    std::map<std::string, std::string> environment{{"XDG_CURRENT_DESKTOP", c.xdgDesktop},
                                                   {"DESKTOP_SESSION", c.session},
                                                   {"DISPLAY", c.display}};
    for (const auto& [name, value] : c.more)
        environment[name] = value;
    const murivo::EnvLookup env = [&](const char* name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
    };

    const murivo::WallpaperChoice choice =
        murivo::ChooseWallpaper(settings, env, murivo::WallpaperBackendNames());
    EXPECT_EQ(choice.backend, c.backend) << c.what;
    EXPECT_EQ(choice.automatic, c.automatic);
    EXPECT_EQ(choice.misconfigured, c.misconfigured);
    EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << choice.reason;
}

INSTANTIATE_TEST_SUITE_P(Sessions, WallpaperChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& caseInfo) {
                             return "Case" + std::to_string(caseInfo.index);
                         });

std::string SourceFile(const char* name) {
    std::ifstream in(std::string(MURIVO_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first match of `pattern` in `text` and, in it, every match of `word`'s first group.
std::vector<std::string> WordsIn(const std::string& text, const char* pattern, const char* word) {
    std::smatch part;
    if (!std::regex_search(text, part, std::regex(pattern)))
        return {};
    const std::string found = part.str();
    std::vector<std::string> words;
    const std::regex wordPattern(word);
    for (auto it = std::sregex_iterator(found.begin(), found.end(), wordPattern);
         it != std::sregex_iterator(); ++it)
        words.push_back((*it)[1].str());
    return words;
}

// What the manual and the manual pages list for Wallpaper= is what the program takes.
TEST(WallpaperChoice, TheManualsListEveryBackendInTheTable) {
    std::vector<std::string> names{"auto"};
    for (const murivo::WallpaperBackendName& backend : murivo::WallpaperBackendNames())
        names.emplace_back(backend.name);
    const std::vector<std::string> withoutAuto(names.begin() + 1, names.end());
    const std::string manual = SourceFile("docs/manual.md");
    EXPECT_EQ(WordsIn(manual, R"(can\s+also name one of [^.]*\.)", "`([a-z0-9]+)`"), withoutAuto);
    std::vector<std::string> ini = WordsIn(manual, R"(; auto \(default\),.*\n;.*)", "([a-z0-9]+)");
    std::erase(ini, "default");
    std::erase(ini, "or");
    EXPECT_EQ(ini, names);
    EXPECT_EQ(WordsIn(SourceFile("res/murivo.1"), R"(\.B Wallpaper\n[\s\S]*?\.RE)",
                      R"(\.TP(?: 10)?\n\.B ([a-z0-9]+)\n)"),
              names);
    EXPECT_EQ(WordsIn(SourceFile("res/murivo.ko.1"), R"(\.BR? Wallpaper[ \n][\s\S]*?\.B command\n)",
                      R"(\b([a-z0-9]+)\b)"),
              names);
}

} // namespace
