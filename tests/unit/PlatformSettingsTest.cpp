#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestFolder.h"
#include "settings/PlatformSettings.h"

using murivo::PlatformSettings;

namespace {

TEST(PlatformEachMonitor, IsOffUnlessTheKeyHoldsANonZeroNumber) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"[Platform]\nWallpaper=x11\n", false}, {"[Platform]\nEachMonitor=\n", false},
        {"[Platform]\nEachMonitor=0\n", false}, {"[Platform]\nEachMonitor=1\n", true},
        {"[platform]\neachmonitor=2\n", true},  {"[Platform]\nEachMonitor=yes\n", false},
        {"[WallPaper]\nEachMonitor=1\n", false}};
    TestFolder dir;
    for (const auto& [text, on] : cases) {
        dir.Write("murivo.ini", text);
        EXPECT_EQ(PlatformSettings::Load(dir / "murivo.ini").eachMonitor, on) << text;
    }
}

TEST(PlatformEachMonitor, SavingWritesTheKeyAloneAndKeepsTheRest) {
    TestFolder dir;
    const auto ini = dir / "murivo.ini";
    dir.Write("murivo.ini", "; mine\n[Platform]\nWallpaper=xfce\n[WallPaper]\nFOLDER CNT=0\n");
    ASSERT_TRUE(PlatformSettings::SaveEachMonitor(ini, true));
    EXPECT_EQ(TestFolder::ReadText(ini),
              "; mine\n[Platform]\nWallpaper=xfce\nEachMonitor=1\n[WallPaper]\nFOLDER CNT=0\n");
    EXPECT_TRUE(PlatformSettings::Load(ini).eachMonitor);
    ASSERT_TRUE(PlatformSettings::SaveEachMonitor(ini, false));
    EXPECT_FALSE(PlatformSettings::Load(ini).eachMonitor);
    EXPECT_EQ(PlatformSettings::Load(ini).wallpaper, "xfce");
}

TEST(PlatformEachMonitor, AFileThatCannotBeWrittenIsLeftAsItIs) {
    TestFolder dir;
    dir.Write("folder/placeholder");
    // A folder in the settings file's place can be neither read nor replaced.
    EXPECT_FALSE(PlatformSettings::SaveEachMonitor(dir / "folder", true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST(PlatformExtensions, AreTheListedWordsInLowerCaseWithoutDots) {
    using List = std::vector<std::string>;
    const std::vector<std::pair<std::string, List>> cases = {
        {"[Platform]\nWallpaper=x11\n", {}},
        {"[Platform]\nExtensions=\n", {}},
        {"[Platform]\nExtensions=jpg jpeg bmp png webp\n", {"jpg", "jpeg", "bmp", "png", "webp"}},
        {"[platform]\nextensions=.JPG, .Png;WebP\n", {"jpg", "png", "webp"}},
        {"[Platform]\nExtensions=  jpg\t\tjpg JPG  \n", {"jpg"}},
        // Words that name no extension are left out; none at all leaves the scan's own.
        {"[Platform]\nExtensions=*.png j/pg tar.gz jp\xc3\xa9g . png\n", {"png"}},
        {"[Platform]\nExtensions=* ..\n", {}},
        {"[WallPaper]\nExtensions=png\n", {}},
    };
    TestFolder dir;
    for (const auto& [text, extensions] : cases) {
        dir.Write("murivo.ini", text);
        EXPECT_EQ(PlatformSettings::Load(dir / "murivo.ini").extensions, extensions) << text;
    }
}

} // namespace
