#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ForkedChild.h"
#include "GnomeOnlySchemas.h"
#include "ScratchDir.h"
#include "platform/linux/WallpaperSelector.h"

using murivo::test::EnvChanges;
using murivo::test::RunForked;

namespace {

TEST(WallpaperSelectorTest, DetectedDesktopWithoutItsSchemaFallsBackToX11) {
    murivo::test::ScratchDir dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string gnomeOnly = murivo::test::GnomeOnlyDataDir(dir.Path().native());
    const std::string system = "/usr/share";
    const std::optional<std::string> unset;

    const struct {
        const char* what;
        std::string wallpaper;
        std::string command;
        std::optional<std::string> desktop; // XDG_CURRENT_DESKTOP
        std::optional<std::string> display;
        std::string dataDirs;
        std::string backend; // Name() of the setter, "none" for null
    } cases[] = {
        {"GNOME with its schema", "auto", "", "ubuntu:GNOME", ":99", system, "gnome"},
        {"Cinnamon with its schema", "auto", "", "X-Cinnamon", unset, system, "cinnamon"},
        {"MATE without its schema", "auto", "", "MATE", ":99", gnomeOnly, "x11"},
        {"MATE without its schema or a display", "auto", "", "MATE", unset, gnomeOnly, "none"},
        {"MATE named in the settings is kept", "mate", "", "GNOME", ":99", gnomeOnly, "mate"},
        {"the user's command", "auto", "true %f", "GNOME", ":99", system, "command"},
        {"unknown desktop, a display", "auto", "", "KDE", ":99", system, "x11"},
        {"nothing at all", "auto", "", unset, unset, system, "none"},
    };
    for (const auto& c : cases) {
        const EnvChanges env = {{"XDG_CURRENT_DESKTOP", c.desktop},
                                {"DESKTOP_SESSION", unset},
                                {"DISPLAY", c.display},
                                {"XDG_DATA_DIRS", c.dataDirs},
                                {"XDG_DATA_HOME", dir.Path().native() + "/none"},
                                {"GSETTINGS_SCHEMA_DIR", unset}};
        const auto outcome = RunForked(env, [&] {
            PlatformSettings settings;
            settings.wallpaper = c.wallpaper;
            settings.wallpaperCommand = c.command;
            const auto setter = murivo::CreateWallpaperSetter(settings);
            return setter ? setter->Name() : std::string("none");
        });
        ASSERT_TRUE(outcome.Ok()) << c.what << ": signal " << outcome.signal;
        EXPECT_EQ(outcome.output, c.backend) << c.what;
    }
}

} // namespace
