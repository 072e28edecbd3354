#pragma once

#include "platform/linux/SwaybgWallpaper.h"

namespace murivo {

// sway's background: drawn by swaybg processes that Murivo owns, new before old, with sway's own
// background (output '*' bg PATH fill) kept below them on the same picture, so that sway shows
// it for the rest of the session. A set fails when sway refuses the picture.
class SwayWallpaper : public SwaybgWallpaper {
public:
    using SwaybgWallpaper::SwaybgWallpaper;
    std::string Name() const override { return "sway"; }

protected:
    bool FollowsSway() const override { return true; }
};

} // namespace murivo
