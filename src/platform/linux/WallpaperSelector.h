#pragma once

#include <memory>

#include "platform/IWallpaperSetter.h"
#include "settings/PlatformSettings.h"

namespace murivo {

// The wallpaper backend for this session, from [Platform] and the environment. When the desktop
// found by looking at the session lacks its settings schema, plain X11 takes over if there is a
// display. Null when nothing here can set the wallpaper. The choice goes to the log
// (murivo.wallpaper).
std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings);

} // namespace murivo
