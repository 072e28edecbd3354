#include "settings/PlatformSettings.h"

#include "settings/ProfileFile.h"

namespace murivo {

PlatformSettings PlatformSettings::Load(const std::filesystem::path& iniFile) {
    PlatformSettings settings;
    auto profile = OpenProfileFile(iniFile);
    settings.wallpaper = profile->GetString("Platform", "Wallpaper", settings.wallpaper);
    if (settings.wallpaper.empty())
        settings.wallpaper = "auto";
    settings.wallpaperCommand = profile->GetString("Platform", "WallpaperCommand", "");
    settings.homePage = profile->GetString("Platform", "HomePage", settings.homePage);
    if (settings.homePage.empty())
        settings.homePage = kDefaultHomePage;
    settings.eachMonitor = profile->GetInt("Platform", "EachMonitor", 0) != 0;
    return settings;
}

bool PlatformSettings::SaveEachMonitor(const std::filesystem::path& iniFile, bool on) {
    return OpenProfileFile(iniFile)->WriteStrings("Platform", {{"EachMonitor", on ? "1" : "0"}});
}

} // namespace murivo
