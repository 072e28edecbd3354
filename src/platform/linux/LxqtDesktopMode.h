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
    // WallpaperMode of that profile's [Desktop] section: the user's file, else the first system
    // one (XDG_CONFIG_DIRS) that has it; "" when none does.
    static std::string ModeOf(const std::string& profile);
    // Whether the mode draws the picture (stretch, fit, center, tile, zoom).
    static bool ShowsPicture(const std::string& mode);
    // The mode of the desktop that owns pcmanfm-qt's name on the session bus; "" when there is
    // none or it cannot be told.
    static std::string RunningMode();
};

} // namespace murivo
