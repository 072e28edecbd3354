#include "platform/WallpaperSetterFactory.h"

#include "platform/windows/ActiveDesktopWallpaper.h"

namespace murivo {

// One way on Windows: [Platform] names desktop backends of Linux sessions only.
std::unique_ptr<IWallpaperSetter> CreateWallpaperSetter(const PlatformSettings&) {
    return std::make_unique<ActiveDesktopWallpaper>();
}

} // namespace murivo
