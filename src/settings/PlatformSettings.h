#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace murivo {

// Section "[Platform]" of murivo.ini: how this desktop is driven. The program writes only
// EachMonitor there, when it is switched over D-Bus; saving the settings keeps the section as the
// user wrote it.
struct PlatformSettings {
    static constexpr const char* kDefaultHomePage = "http://murivo.example.com";

    std::string wallpaper = "auto";          // key "Wallpaper"
    std::string wallpaperCommand;            // key "WallpaperCommand"
    std::string homePage = kDefaultHomePage; // key "HomePage"
    bool eachMonitor = false;                // key "EachMonitor": a picture per monitor
    // Key "Extensions": the file types the scan takes ("jpg jpeg png", any case, blanks or
    // commas between, dots allowed), in lower case without dots; empty when unset or when no
    // word is an extension, which leaves the scan's own (jpg bmp).
    std::vector<std::string> extensions;

    static PlatformSettings Load(const std::filesystem::path& iniFile);
    // Writes EachMonitor alone, leaving the rest of the file as it is; false when the file
    // could not be written.
    static bool SaveEachMonitor(const std::filesystem::path& iniFile, bool on);
};

} // namespace murivo
