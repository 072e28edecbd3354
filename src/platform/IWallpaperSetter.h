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
    // A hint: this picture is likely the next one to Apply. A backend that can make it ready
    // beforehand (off the caller's thread) may do so; the default does nothing.
    virtual void Prefetch(const std::filesystem::path& picture) { (void)picture; }
    // Short name for diagnostics ("gnome", "x11", ...).
    virtual std::string Name() const = 0;
};

} // namespace murivo
