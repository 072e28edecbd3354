#pragma once

#include <filesystem>
#include <string>

namespace murivo {

// Makes one picture the desktop wallpaper. Implementations must keep the choice so the desktop
// shows it after a restart, and report honestly: false whenever the desktop did not take it.
class IWallpaperSetter {
public:
    virtual ~IWallpaperSetter() = default;
    virtual bool Apply(const std::filesystem::path& picture) = 0;
    // Short name for diagnostics ("gnome", "x11", ...).
    virtual std::string Name() const = 0;
};

} // namespace murivo
