#pragma once

#include <string>
#include <vector>

namespace murivo {

// How the running LXQt desktop (pcmanfm-qt --desktop) draws its picture, read from the settings
// file of the profile it runs with. pcmanfm-qt answers no questions, and with the mode "none"
// (its default when the system's defaults are missing) it stores every picture and shows none.
class LxqtDesktopMode {
public:
    // The profile named on a pcmanfm-qt command line ("default" when none is).
    static std::string ProfileOf(const std::vector<std::string>& commandLine);
    // The settings file pcmanfm-qt reads for a profile: the one in the user's profile folder
    // when that folder exists (even without the file: then it runs on its built-in defaults,
    // mode "none"), else the one in the first system folder (XDG_CONFIG_DIRS) that has the
    // profile; "" when none has.
    static std::string SettingsFileOf(const std::string& profile);
    // WallpaperMode of that file's [Desktop] section; "" when it has none.
    static std::string ModeOf(const std::string& profile);
    // The picture that file's [Desktop] section names (pcmanfm-qt writes it there on every
    // change); "" when it names none.
    static std::string WallpaperOf(const std::string& profile);
    // Whether the mode draws the picture (stretch, fit, center, tile, zoom).
    static bool ShowsPicture(const std::string& mode);
    // The profile of the desktop that owns pcmanfm-qt's name on the session bus; "" when there
    // is none or it cannot be told.
    static std::string RunningProfile();
};

} // namespace murivo
