#pragma once

#include "platform/linux/X11RootWallpaperScreen.h"
#include "platform/linux/X11SharedSegment.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace murivo {

// Carries converted rows into a root-sized pixmap. On a local display through one shared
// memory segment, which the server copies from in a single request (no picture data through
// the socket, so no waiting on it; see X11SharedSegment for its reuse); elsewhere in put-image
// requests of a few rows each.
class X11RootWallpaperUpload {
public:
    // `display` names the connection's display (empty: the one in DISPLAY).
    X11RootWallpaperUpload(xcb_connection_t* connection, std::string display,
                           const X11Screen& screen, xcb_pixmap_t pixmap, xcb_gcontext_t gc);
    ~X11RootWallpaperUpload();
    X11RootWallpaperUpload(const X11RootWallpaperUpload&) = delete;
    X11RootWallpaperUpload& operator=(const X11RootWallpaperUpload&) = delete;

    // Prepares for the monitors' rows; what no monitor shows is black. False with `why` set.
    bool Begin(std::string& why);
    // Where row `row` of monitor `monitor` is to be written (screen.ConvertRow's format); valid
    // until the next call.
    std::uint8_t* Row(std::size_t monitor, int row);
    // Sends whatever is still waiting. The server has it all once the caller synchronises.
    void Finish();
    // The caller synchronised after Finish: the server is done with the shared memory, which
    // the next picture may then use again.
    void Received() { m_received = true; }

private:
    struct Pending {
        std::vector<std::uint8_t> rows;
        int first = 0;
        int count = 0;
    };
    bool BeginShared();
    void Send(std::size_t monitor);

    xcb_connection_t* m_connection;
    std::string m_display;
    const X11Screen& m_screen;
    xcb_pixmap_t m_pixmap;
    xcb_gcontext_t m_gc;
    std::uint32_t m_rootStride = 0;
    X11SharedSegment m_shared;
    bool m_sent = false;
    bool m_received = false;
    xcb_shm_seg_t m_segment = 0;
    std::vector<Pending> m_pending;
};

} // namespace murivo
