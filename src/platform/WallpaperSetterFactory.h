#pragma once

#include <memory>

#include "platform/IWallpaperSetter.h"
#include "settings/PlatformSettings.h"

namespace murivo {

// The wallpaper backend of the running platform: on Linux the one for this desktop session,
// chosen from [Platform] and the environment (platform/linux/WallpaperSelector.h); on Windows
// the shell's desktop object. Null when nothing here can set the wallpaper.
std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings);

} // namespace murivo
