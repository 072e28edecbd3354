#pragma once

#include <map>
#include <string>
#include <string_view>

namespace murivo {

// Tells from a swaybg's Wayland trace (WAYLAND_DEBUG=client, on its stderr) when each background
// surface it made has a picture committed: from then on the compositor draws it, and the swaybg
// it replaces may end without leaving the output bare.
class SwaybgDrawTrace {
public:
    // The next piece of the trace, cut anywhere.
    void Feed(std::string_view text);
    // At least one surface, and a picture committed on each.
    bool AllDrawn() const;
    // swaybg's own messages (the lines that are not part of the trace), the last few.
    const std::string& Messages() const { return m_messages; }

private:
    enum class Surface { kBare, kAttached, kDrawn };
    void TakeLine(std::string_view line);

    std::string m_partial;
    std::map<std::string, Surface, std::less<>> m_surfaces; // by "wl_surface@N"
    std::string m_messages;
};

} // namespace murivo
