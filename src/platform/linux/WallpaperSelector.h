#pragma once

#include <memory>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "platform/WallpaperChoice.h"
#include "platform/WallpaperSetterFactory.h"
#include "platform/linux/SessionProbe.h"
#include "settings/PlatformSettings.h"

namespace murivo {

// How CreateWallpaperSetter(settings) (platform/WallpaperSetterFactory.h) chooses on Linux: the
// wallpaper backend for this session, from [Platform] and the environment. When the desktop found
// by looking at the session lacks its service (settings schema, Plasma or xfconf on the bus,
// sway's socket, the program that sets it), the next one along takes over: X11 on an X11 desktop,
// swaybg and then the portal on Wayland. Null when nothing here can set the wallpaper. The choice
// goes to the log (murivo.wallpaper).
//
// This form asks `probe` instead of the live session.
std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings& settings,
                                                        const SessionProbe& probe);

// Every backend of the table, with the desktops that choose it, in the order the choice tries them.
std::vector<WallpaperBackendName> WallpaperBackendNames();

} // namespace murivo
