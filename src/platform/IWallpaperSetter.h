#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace murivo {

// Makes one picture the desktop wallpaper. Implementations must keep the choice so the desktop
// shows it after a restart, and report honestly: false whenever the desktop did not take it.
class IWallpaperSetter {
public:
    enum class SetResult { kShown, kFailed, kSuperseded };
    // How a set that Apply accepted ended; called on the event loop.
    using ResultHandler = std::function<void(const std::filesystem::path&, SetResult)>;

    virtual ~IWallpaperSetter() = default;
    // True when the picture is shown; a backend that reports later (see SetResultHandler) may
    // also return true for a picture that is still on its way.
    virtual bool Apply(const std::filesystem::path& picture) = 0;
    // A hint: this picture is likely the next one to Apply. A backend that can make it ready
    // beforehand (off the caller's thread) may do so; the default does nothing.
    virtual void Prefetch(const std::filesystem::path& picture) { (void)picture; }
    // Installs the handler and tells whether this backend reports later: true when each Apply
    // that returned true gets exactly one report (shown, failed or superseded) on the event loop;
    // false when Apply's answer is final (true means shown) and the handler is never called, as
    // for the default.
    virtual bool SetResultHandler(ResultHandler handler) {
        (void)handler;
        return false;
    }
    // Short name for diagnostics ("gnome", "x11", ...).
    virtual std::string Name() const = 0;
};

} // namespace murivo
