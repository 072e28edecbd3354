#pragma once

#include <chrono>
#include <string>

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
    static std::string CommandFor(const std::string& plainPath);

    // Makes `readablePath` sway's background on every output; true when sway says it did.
    bool Show(const std::string& readablePath);

private:
    // A link with a plain name that points to `path`; the path itself when no link can be made
    // and it is plain; else empty.
    std::string PlainNameFor(const std::string& path);

    std::chrono::milliseconds m_timeout;
    int m_nextLink = 0;
};

} // namespace murivo
