#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"

namespace murivo {

// Sets the wallpaper of LXQt and LXDE through their desktop, the file manager that draws it:
// pcmanfm-qt --set-wallpaper=PATH (LXQt) or pcmanfm --set-wallpaper PATH (LXDE). The running
// desktop instance takes the request and keeps it in its own settings. On LXQt the picture is
// drawn stretched when the desktop's own mode would draw none.
class PcmanfmWallpaper : public IWallpaperSetter {
public:
    enum class Variant { kLxqt, kLxde };
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    explicit PcmanfmWallpaper(Variant variant, std::chrono::milliseconds timeout = kDefaultTimeout);

    static const char* ProgramOf(Variant variant);
    // The argument vector for one picture (its full path), program first; `mode` (LXQt only)
    // sets how the picture is drawn, "" keeps the desktop's.
    std::vector<std::string> ArgumentsFor(const std::string& fullPath,
                                          const std::string& mode = {}) const;

    // True when the program exits with status 0.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override;

private:
    Variant m_variant;
    std::chrono::milliseconds m_timeout;
    PictureReloadName m_reloadName;
};

} // namespace murivo
