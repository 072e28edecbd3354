#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// sway's own background, the one its `output * bg` command sets: sway keeps it for the rest of
// the session and draws it with a swaybg of its own, which it ends and starts anew on every
// change (its grey shows in between). Murivo draws the pictures with swaybg processes it owns
// and keeps sway's background in step below them, so it shows the last picture once Murivo ends.
class SwayOwnBackground {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    explicit SwayOwnBackground(std::chrono::milliseconds timeout = kDefaultTimeout);

    // Whether SWAYSOCK names a socket: sway runs and takes commands.
    static bool SwayRuns();

    // The sway command for a path of plain bytes only (letters, digits, "/._-+,:@%=" and
    // non-ASCII), which sway's command parser, its variable replacement and the word expansion
    // it runs on file names all leave alone.
    static std::string CommandFor(const std::string& plainPath, const std::string& output = "*");

    // Makes `readablePath` sway's background on every output; true when sway says it did.
    bool Show(const std::string& readablePath);
    // Makes each picture (output name, readable path) sway's background on its output; true when
    // sway says it did for every one. An output name that is not plain fails.
    bool ShowEach(const std::vector<std::pair<std::string, std::string>>& outputPictures);
    // sway's outputs that are on, with their places in the layout (turned outputs as turned).
    std::vector<Monitor> Outputs() const;

private:
    // A link with a plain name that points to `path` (one pair of names per `tag`); the path
    // itself when no link can be made and it is plain; else empty.
    std::string PlainNameFor(const std::string& path, const std::string& tag = {});
    // Runs one sway command; true when sway says it did.
    bool Run(const std::string& command);

    std::chrono::milliseconds m_timeout;
    // The next link of each tag ("" for every output).
    std::map<std::string, int> m_nextLink;
};

} // namespace murivo
