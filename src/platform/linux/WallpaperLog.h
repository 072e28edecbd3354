#pragma once

#include <QLoggingCategory>

// "murivo.wallpaper": which backend was chosen and why (info, off by default) and why setting a
// picture failed (warnings). QT_LOGGING_RULES="murivo.wallpaper.info=true" shows the choice.
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperChoice)

// One category per desktop backend, all silent unless switched on, e.g.
// QT_LOGGING_RULES="murivo.wallpaper*=true": what each set did, and why one failed.
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperKde)      // murivo.wallpaper.kde
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperXfce)     // murivo.wallpaper.xfce
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperLxqt)     // murivo.wallpaper.lxqt
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperLxde)     // murivo.wallpaper.lxde
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperSway)     // murivo.wallpaper.sway
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperSwaybg)   // murivo.wallpaper.swaybg
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperHyprland) // murivo.wallpaper.hyprland
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperPortal)   // murivo.wallpaper.portal
