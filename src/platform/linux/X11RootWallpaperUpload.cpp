/*
 * Moves converted picture rows into a pixmap by one of two routes. Begin tries a shared memory
 * segment and otherwise makes a row buffer for each monitor; Row hands out the place to write a
 * row, sending a full buffer first, and Finish requests the shared copy or sends what the buffers
 * still hold. A set m_shared.address selects the shared route, so Begin must succeed before Row is
 * used.
 */
#include "platform/linux/X11RootWallpaperUpload.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace murivo {
namespace {

// The most bytes of one put-image request: small buffers, few requests.
constexpr std::uint64_t kUploadBytes = 1024 * 1024;
bool CoversWholeRoot(const X11Screen& screen) {
    return screen.monitors.size() == 1 &&
           screen.monitors.front() == X11Area{0, 0, screen.width, screen.height};
}

} // namespace

X11RootWallpaperUpload::X11RootWallpaperUpload(xcb_connection_t* connection, std::string display,
                                               const X11Screen& screen, xcb_pixmap_t pixmap,
                                               xcb_gcontext_t gc)
    : m_connection(connection), m_display(std::move(display)), m_screen(screen), m_pixmap(pixmap),
      m_gc(gc) {}

X11RootWallpaperUpload::~X11RootWallpaperUpload() {
    // A segment that was not sent, or was sent and confirmed by Received, can be offered for
    // reuse. Sent but unconfirmed, it is given back, since the server may still be reading it.
    if (m_shared.address) {
        // Kept (and attached by its keeper) before this connection lets go of it.
        X11SharedSegment::Keep(std::move(m_shared), !m_sent || m_received);
        xcb_shm_detach(m_connection, m_segment);
        // This object does not close the connection, so without the flush the detach could linger
        // in xcb's output buffer.
        xcb_flush(m_connection);
    }
}

bool X11RootWallpaperUpload::BeginShared() {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (!shm || !shm->present) {
        return false;
    }
    m_rootStride = m_screen.BytesPerRow(m_screen.width);
    X11SharedSegment segment =
        X11SharedSegment::Take(m_display, size_t(m_rootStride) * size_t(m_screen.height));
    if (!segment.address) {
        return false;
    }
    m_segment = xcb_generate_id(m_connection);
    bool attached = true;
    if (segment.keeper) {
        // The server has it attached already: this cannot fail for want of reach, and anything
        // else shows in the caller's final check.
        xcb_shm_attach(m_connection, m_segment, uint32_t(segment.id), 1);
    } else {
        // Fails on a display on another machine, which cannot reach our memory.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_shm_attach_checked(m_connection, m_segment, uint32_t(segment.id), 1));
        attached = error == nullptr;
        std::free(error);
    }
    if (!attached) {
        X11SharedSegment::Keep(std::move(segment), false);
        return false;
    }
    m_shared = std::move(segment);
    // Finish copies the whole root, gaps between monitors included, and a reused segment still
    // holds the last picture there.
    if (!CoversWholeRoot(m_screen)) {
        const uint32_t black = m_screen.PixelValue(0, 0, 0);
        const int bytes = m_screen.bitsPerPixel / 8;
        for (int y = 0; y < m_screen.height; ++y) {
            uint8_t* row = m_shared.address + size_t(y) * m_rootStride;
            for (int x = 0; x < m_screen.width; ++x) {
                for (int b = 0; b < bytes; ++b) {
                    // With 4 bytes a pixel, b = 0 takes bits 0 to 7 when lsbFirst, else byte 3,
                    // bits 24 to 31.
                    const int byte = m_screen.lsbFirst ? b : bytes - 1 - b;
                    row[x * bytes + b] = uint8_t(black >> (8 * byte));
                }
            }
        }
    }
    return true;
}

bool X11RootWallpaperUpload::Begin(std::string& why) {
    if (BeginShared()) {
        return true;
    }
    // The length comes in units of 4 bytes, and 64 bytes are left for the request's header: 65535
    // units make 262140 bytes, so room is 262076.
    const uint64_t maxRequest = uint64_t(xcb_get_maximum_request_length(m_connection)) * 4;
    const uint64_t room = std::min<uint64_t>(kUploadBytes, maxRequest - 64);
    for (const X11Area& area : m_screen.monitors) {
        const uint32_t stride = m_screen.BytesPerRow(area.width);
        if (stride > room) {
            why = "a single row does not fit in one X request";
            return false;
        }
        // Rounded down to whole rows: a stride of 7680 in 1048576 bytes gives 136 rows, 1044480
        // bytes. Pushed in the monitors' order, because Row and Send index by monitor.
        m_pending.push_back({std::vector<uint8_t>(size_t(room / stride) * stride), 0, 0});
    }
    if (!CoversWholeRoot(m_screen)) {
        // Filled with the foreground m_gc already has, and requested before any row, so it cannot
        // paint over the picture.
        const xcb_rectangle_t all{0, 0, uint16_t(m_screen.width), uint16_t(m_screen.height)};
        xcb_poly_fill_rectangle(m_connection, m_pixmap, m_gc, 1, &all);
    }
    return true;
}

uint8_t* X11RootWallpaperUpload::Row(size_t monitor, int row) {
    const X11Area& area = m_screen.monitors[monitor];
    if (m_shared.address) {
        return m_shared.address + size_t(area.y + row) * m_rootStride +
               size_t(area.x) * (m_screen.bitsPerPixel / 8);
    }
    Pending& pending = m_pending[monitor];
    const size_t stride = m_screen.BytesPerRow(area.width);
    if (size_t(pending.count + 1) * stride > pending.rows.size()) {
        Send(monitor);
    }
    // Send places the buffered rows one below the other from this one on, so a monitor's rows must
    // be asked for in rising order without gaps.
    if (pending.count == 0) {
        pending.first = row;
    }
    // Counted before the caller has written it, so the row must be filled before the next Row or
    // Finish.
    return pending.rows.data() + size_t(pending.count++) * stride;
}

void X11RootWallpaperUpload::Send(size_t monitor) {
    Pending& pending = m_pending[monitor];
    if (pending.count == 0) {
        return;
    }
    const X11Area& area = m_screen.monitors[monitor];
    const uint32_t stride = m_screen.BytesPerRow(area.width);
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, m_gc, uint16_t(area.width),
                  uint16_t(pending.count), int16_t(area.x), int16_t(area.y + pending.first), 0,
                  m_screen.depth, stride * uint32_t(pending.count), pending.rows.data());
    pending.count = 0;
}

void X11RootWallpaperUpload::Finish() {
    if (m_shared.address) {
        // The 0 before m_segment asks for no completion event, so only the caller's synchronising
        // tells when the server has finished reading.
        xcb_shm_put_image(m_connection, m_pixmap, m_gc, uint16_t(m_screen.width),
                          uint16_t(m_screen.height), 0, 0, uint16_t(m_screen.width),
                          uint16_t(m_screen.height), 0, 0, m_screen.depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
        m_sent = true;
        return;
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Send(i);
    }
}

} // namespace murivo
