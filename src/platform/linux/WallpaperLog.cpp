#include "platform/linux/WallpaperLog.h"

Q_LOGGING_CATEGORY(lcWallpaperChoice, "murivo.wallpaper", QtWarningMsg)

// QtCriticalMsg: debug, info and warnings stay hidden until a rule switches them on.
Q_LOGGING_CATEGORY(lcWallpaperKde, "murivo.wallpaper.kde", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperXfce, "murivo.wallpaper.xfce", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperLxqt, "murivo.wallpaper.lxqt", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperLxde, "murivo.wallpaper.lxde", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperSway, "murivo.wallpaper.sway", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperSwaybg, "murivo.wallpaper.swaybg", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperHyprland, "murivo.wallpaper.hyprland", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWallpaperPortal, "murivo.wallpaper.portal", QtCriticalMsg)
