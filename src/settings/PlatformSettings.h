#pragma once

#include <filesystem>
#include <string>

namespace murivo {

// Section "[Platform]" of murivo.ini: how this desktop is driven. The program reads it and never
// writes it; saving the settings keeps it as the user wrote it.
struct PlatformSettings {
    static constexpr const char* kDefaultHomePage = "http://murivo.example.com";

    std::string wallpaper = "auto";          // key "Wallpaper"
    std::string wallpaperCommand;            // key "WallpaperCommand"
    std::string homePage = kDefaultHomePage; // key "HomePage"

    static PlatformSettings Load(const std::filesystem::path& iniFile);
};

} // namespace murivo
