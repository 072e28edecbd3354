#include "platform/linux/WallpaperLog.h"

Q_LOGGING_CATEGORY(lcWallpaperChoice, "murivo.wallpaper", QtWarningMsg)
