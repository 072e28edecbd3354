#include "settings/PlatformSettings.h"

#include "settings/ProfileFile.h"

#include <algorithm>

namespace murivo {

namespace {

bool IsExtensionCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Words between blanks, commas or semicolons; a word with anything but letters and digits after
// its leading dots names no extension and is left out.
std::vector<std::string> ParseExtensions(const std::string& text) {
    std::vector<std::string> extensions;
    std::string word;
    auto finish = [&] {
        const size_t start = word.find_first_not_of('.');
        word = start == std::string::npos ? std::string() : word.substr(start);
        const bool valid = !word.empty() && word.size() <= 16 &&
                           std::all_of(word.begin(), word.end(), IsExtensionCharacter);
        if (valid && std::find(extensions.begin(), extensions.end(), word) == extensions.end())
            extensions.push_back(word);
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == ';')
            finish();
        else
            word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    finish();
    return extensions;
}

} // namespace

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
    settings.extensions = ParseExtensions(profile->GetString("Platform", "Extensions", ""));
    return settings;
}

bool PlatformSettings::SaveEachMonitor(const std::filesystem::path& iniFile, bool on) {
    return OpenProfileFile(iniFile)->WriteStrings("Platform", {{"EachMonitor", on ? "1" : "0"}});
}

} // namespace murivo
