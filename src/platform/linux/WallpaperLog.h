#pragma once

#include <QLoggingCategory>

// "murivo.wallpaper": which backend was chosen and why (info, off by default) and why setting a
// picture failed (warnings). QT_LOGGING_RULES="murivo.wallpaper.info=true" shows the choice.
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperChoice)
