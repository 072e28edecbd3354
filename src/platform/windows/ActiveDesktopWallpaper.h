#pragma once

#include "platform/IWallpaperSetter.h"

namespace murivo {

// The wallpaper through the shell's desktop object (IActiveDesktop): set the picture, then apply
// with save, regeneration and refresh. Where that object is missing or answers "not
// implemented" (newer shells and Wine keep the class but not the methods), the system parameter
// SPI_SETDESKWALLPAPER takes over, stored in the user profile and announced to every window.
class ActiveDesktopWallpaper : public IWallpaperSetter {
public:
    enum class Route { kNone, kActiveDesktop, kSystemParameter };

    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "windows"; }

    // Which way the last Apply went (None: it did not get as far as either).
    Route LastRoute() const { return m_lastRoute; }

private:
    Route m_lastRoute = Route::kNone;
};

} // namespace murivo
