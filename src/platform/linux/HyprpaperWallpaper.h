#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Sets Hyprland's wallpaper through hyprpaper, by hyprctl: preload the picture, show it on every
// monitor (an empty monitor name), then unload the pictures no monitor shows any more, so that
// a long rotation does not pile them up in memory.
class HyprpaperWallpaper : public IWallpaperSetter {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    explicit HyprpaperWallpaper(std::chrono::milliseconds timeout = kDefaultTimeout);

    // The three hyprctl argument vectors for one full path, in order.
    static std::vector<std::vector<std::string>> CommandsFor(const std::string& fullPath);

    // True when hyprpaper answered "ok" to the preload and to the wallpaper request.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "hyprland"; }

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace murivo
