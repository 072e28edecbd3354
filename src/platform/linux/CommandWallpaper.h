#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Sets the wallpaper with the user's own command (WallpaperCommand in [Platform]). The command is
// split into words like the Exec value of a desktop entry and started directly, never through a
// shell. A word that is exactly %f (or %F, %u, %U) becomes the picture's full path as one whole
// argument; a command without such a word gets the path added as its last argument, which is
// what most wallpaper tools expect. Success is exit status 0 before the timeout; a command that
// runs longer is killed with everything in its process group.
class CommandWallpaper : public IWallpaperSetter {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    explicit CommandWallpaper(const std::string& command,
                              std::chrono::milliseconds timeout = kDefaultTimeout);

    // The arguments for one picture, program first; empty when the command is not valid.
    std::vector<std::string> ArgumentsFor(const std::filesystem::path& picture) const;

    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "command"; }

private:
    std::optional<std::vector<std::string>> m_words;
    std::chrono::milliseconds m_timeout;
};

} // namespace murivo
