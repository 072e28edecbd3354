#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "platform/linux/PictureReloadName.h"
#include "platform/linux/SwayOwnBackground.h"

namespace murivo {

// The background of a wlroots compositor: a swaybg process that we own, drawing the picture on
// every output. Each change starts a new swaybg and ends the old one only once the new one has
// committed a picture on every output it covers, so the desktop never shows bare; the same
// unchanged picture again changes nothing. Under sway, whose own background would cover ours
// (it draws its newest background surface below the older ones), sway's own is set to the same
// picture before the old swaybg ends, which puts it below ours. The last one ends with this
// object (at exit); sway's own then shows the picture.
class SwaybgWallpaper : public IWallpaperSetter {
public:
    // How long a new swaybg may take to draw before it counts as started all the same (a
    // compositor without outputs gives it nothing to draw on).
    static constexpr std::chrono::milliseconds kDefaultDrawTimeout{5'000};

    explicit SwaybgWallpaper(std::string program = "swaybg",
                             std::chrono::milliseconds drawTimeout = kDefaultDrawTimeout);
    ~SwaybgWallpaper() override;
    SwaybgWallpaper(const SwaybgWallpaper&) = delete;
    SwaybgWallpaper& operator=(const SwaybgWallpaper&) = delete;

    std::vector<std::string> ArgumentsFor(const std::string& fullPath) const;

    // True when the new swaybg draws (and, under sway, sway's own background follows it); the
    // old one is ended only then.
    bool Apply(const std::filesystem::path& picture) override;
    // sway's outputs under sway, else the screens Qt knows (the compositor's outputs).
    std::vector<Monitor> Monitors() override;
    // One swaybg that draws each picture on its output (-o NAME -i PATH, per output).
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override;
    std::string Name() const override { return "swaybg"; }

    // The swaybg now drawing the background, or -1.
    pid_t CurrentProcess() const { return m_current.pid; }

protected:
    // Whether sway's own background is kept below ours: whenever sway runs.
    virtual bool FollowsSway() const;

private:
    struct Drawing {
        pid_t pid = -1;
        std::string path;
        FileStamp stamp;
        bool perOutput = false; // a picture per output; `path` is the first one's
    };
    // Starts a swaybg for `path` and waits until it draws; false (nothing left running) when it
    // cannot start or ends first.
    bool StartDrawing(const std::string& path, Drawing& next);
    // The same with the swaybg's arguments given.
    bool StartDrawing(const std::vector<std::string>& arguments, const std::string& path,
                      Drawing& next);
    // The new swaybg takes over: sway's own background follows (`followSway`), the old one ends.
    bool TakeOver(Drawing& next, const std::function<bool()>& followSway);
    bool AlreadyDraws(const std::string& path);

    std::string m_program;
    std::chrono::milliseconds m_drawTimeout;
    Drawing m_current;
    SwayOwnBackground m_sway;
};

} // namespace murivo
