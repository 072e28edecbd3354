#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// The background of a wlroots compositor that has no wallpaper service of its own: a swaybg
// process that we own, drawing the picture on every output. Each change starts a new swaybg
// first and ends the old one after it, so the desktop never shows bare; the last one ends with
// this object (at exit). The compositor forgets it when the session ends.
class SwaybgWallpaper : public IWallpaperSetter {
public:
    // How long a new swaybg must keep running before it counts as started; one that cannot
    // reach the compositor or read the picture ends well within it.
    static constexpr std::chrono::milliseconds kDefaultSettle{300};

    explicit SwaybgWallpaper(std::string program = "swaybg",
                             std::chrono::milliseconds settle = kDefaultSettle);
    ~SwaybgWallpaper() override;
    SwaybgWallpaper(const SwaybgWallpaper&) = delete;
    SwaybgWallpaper& operator=(const SwaybgWallpaper&) = delete;

    std::vector<std::string> ArgumentsFor(const std::string& fullPath) const;

    // True when the new swaybg is running; the old one is ended only then.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "swaybg"; }

    // The swaybg now drawing the background, or -1.
    pid_t CurrentProcess() const { return m_current; }

private:
    std::string m_program;
    std::chrono::milliseconds m_settle;
    pid_t m_current = -1;
};

} // namespace murivo
