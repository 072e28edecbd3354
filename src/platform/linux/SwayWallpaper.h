#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Sets sway's background on every output: swaymsg output '*' bg PATH fill. sway keeps it for the
// rest of the session and draws it with its own swaybg.
class SwayWallpaper : public IWallpaperSetter {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    explicit SwayWallpaper(std::chrono::milliseconds timeout = kDefaultTimeout);

    // The sway command for a path of plain bytes only (letters, digits, "/._-+,:@%=" and
    // non-ASCII), which sway's command parser, its variable replacement and the word expansion
    // it runs on file names all leave alone.
    static std::string CommandFor(const std::string& plainPath);

    // True when sway answers that the command succeeded.
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override { return "sway"; }

private:
    // The path itself when every byte is plain, else a link with a plain name that points to it;
    // empty when no link can be made.
    std::string PlainNameFor(const std::string& path);

    std::chrono::milliseconds m_timeout;
    int m_nextLink = 0;
};

} // namespace murivo
