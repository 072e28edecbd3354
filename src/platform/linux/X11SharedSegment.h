#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <xcb/xcb.h>

namespace murivo {

// A System V shared memory segment that pictures are uploaded through. Fresh shared memory
// costs a page fault for every 4 KiB when it is first written (and the server faults again
// when it maps it), more than the rest of the upload: one segment of up to kKeptBytes is kept
// from one picture to the next, and a connection of its own keeps it attached in the server,
// so that the server maps it once too. Larger ones are given back rather than held between
// changes. The segment is marked for removal from the start: nothing is left once the last
// process detaches, whatever happens to us.
struct X11SharedSegment {
    // A 1920x1080 screen.
    static constexpr std::size_t kKeptBytes = std::size_t(1920) * 1080 * 4;

    int id = -1;
    std::uint8_t* address = nullptr;
    std::size_t size = 0;
    std::string display;
    xcb_connection_t* keeper = nullptr;

    // The kept segment of `size` bytes for `display`, else a new one (null address when none
    // can be made).
    static X11SharedSegment Take(const std::string& display, std::size_t size);
    // Keeps the segment for the next picture; the server must be done reading it. A segment too
    // large to keep, or one the server may still read (`serverDone` false), is given back.
    static void Keep(X11SharedSegment segment, bool serverDone);

private:
    static void Release(X11SharedSegment& segment);
};

} // namespace murivo
