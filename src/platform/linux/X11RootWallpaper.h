#pragma once

#include "platform/IWallpaperSetter.h"

#include <filesystem>
#include <string>

namespace murivo {

// Paints the picture on the root window of a plain X11 desktop. The picture is scaled to cover
// the screen and cropped at its centre, uploaded into a pixmap that outlives this process, and
// published in _XROOTPMAP_ID / ESETROOT_PMAP_ID so that pseudo-transparent panels and the next
// program that sets the background (including us) can find it and free the previous one.
class X11RootWallpaper : public IWallpaperSetter {
public:
    // An empty display name means the one in DISPLAY.
    explicit X11RootWallpaper(std::string displayName = {});

    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "x11"; }

private:
    std::string m_displayName;
};

} // namespace murivo
