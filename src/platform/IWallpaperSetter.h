#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace murivo {

// One monitor as the desktop lays it out, in the desktop's own units.
struct Monitor {
    std::string name; // the desktop's name for it ("DP-1", "HDMI-A-1", ...)
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The picture meant for one monitor, named as in Monitor::name.
struct MonitorPicture {
    std::string monitor;
    std::filesystem::path picture;
    bool operator==(const MonitorPicture&) const = default;
};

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
    // The monitors this backend can give pictures of their own, in any order; empty, as for the
    // default, when it shows one picture on all of them. Asked again at every change, so a
    // monitor added, removed or turned counts from the next one.
    virtual std::vector<Monitor> Monitors() { return {}; }
    // Shows each picture on its monitor; the primary monitor's comes first. Answers and reports
    // as Apply does, a later report naming the first picture. The default shows the first
    // picture on every monitor.
    virtual bool ApplyEach(const std::vector<MonitorPicture>& pictures) {
        return !pictures.empty() && Apply(pictures.front().picture);
    }
    // Short name for diagnostics ("gnome", "x11", ...).
    virtual std::string Name() const = 0;
};

} // namespace murivo
