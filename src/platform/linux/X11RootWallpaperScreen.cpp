#include "platform/linux/X11RootWallpaperScreen.h"

#include <xcb/randr.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace murivo {
namespace {

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XcbReply<Reply> TakeReply(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

std::optional<X11Channel> ChannelOf(uint32_t mask) {
    if (mask == 0) {
        return std::nullopt;
    }
    X11Channel channel{mask, std::countr_zero(mask), std::popcount(mask)};
    const bool contiguous = (mask >> channel.shift) == (uint32_t(1) << channel.bits) - 1;
    if (!contiguous || channel.bits > 8) {
        return std::nullopt;
    }
    return channel;
}

// RandR's monitors, asked for together with the root's size so that both cost one round trip.
struct LayoutCookies {
    bool askedVersion = false;
    bool askedMonitors = false;
    xcb_randr_query_version_cookie_t version{};
    xcb_randr_get_monitors_cookie_t monitors{};
    xcb_get_geometry_cookie_t geometry{};
};

// `randr`: what an earlier query on this connection found (the version is agreed once per
// connection), or nothing.
LayoutCookies AskLayout(xcb_connection_t* connection, xcb_window_t root,
                        std::optional<bool> randr) {
    LayoutCookies cookies;
    if (!randr) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_randr_id);
        // The server takes the version first, so the monitors request after it is understood.
        cookies.askedVersion = cookies.askedMonitors = extension && extension->present;
        if (cookies.askedVersion) {
            cookies.version = xcb_randr_query_version(connection, 1, 5);
        }
    } else {
        cookies.askedMonitors = *randr;
    }
    if (cookies.askedMonitors) {
        cookies.monitors = xcb_randr_get_monitors(connection, root, 1);
    }
    cookies.geometry = xcb_get_geometry(connection, root);
    return cookies;
}

// The monitors, and whether RandR can name them (1.5 or later).
std::pair<std::vector<X11Area>, bool> RandrMonitors(xcb_connection_t* connection,
                                                    const LayoutCookies& cookies) {
    std::vector<X11Area> monitors;
    if (!cookies.askedMonitors) {
        return {monitors, false};
    }
    bool supported = true;
    if (cookies.askedVersion) {
        auto version =
            TakeReply(xcb_randr_query_version_reply(connection, cookies.version, nullptr));
        supported = version && !(version->major_version == 1 && version->minor_version < 5);
    }
    xcb_generic_error_t* error = nullptr;
    auto reply = TakeReply(xcb_randr_get_monitors_reply(connection, cookies.monitors, &error));
    std::free(error);
    if (!supported || !reply) {
        return {monitors, false};
    }
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        monitors.push_back({it.data->x, it.data->y, it.data->width, it.data->height});
    }
    return {monitors, true};
}

// Screen `screenNumber` of the display's setup; null when it has none such.
const xcb_screen_t* ScreenAt(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data : nullptr;
}

// The description of the root window's visual, or null.
const xcb_visualtype_t* RootVisual(const xcb_screen_t* data) {
    for (auto depths = xcb_screen_allowed_depths_iterator(data); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == data->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// The bits per pixel and the scanline pad of pixmaps of the screen's depth (the last format of
// that depth, as listed).
void TakePixmapFormat(const xcb_setup_t* setup, X11Screen& screen) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen.depth) {
            screen.bitsPerPixel = formats.data->bits_per_pixel;
            screen.scanlinePad = formats.data->scanline_pad;
        }
    }
}

} // namespace

uint32_t X11Screen::PixelValue(uint8_t r, uint8_t g, uint8_t b) const {
    const auto place = [](const X11Channel& channel, uint32_t value) {
        return (value >> (8 - channel.bits)) << channel.shift;
    };
    const uint32_t value = place(red, r) | place(green, g) | place(blue, b);
    // Bits outside the colour masks are alpha on a 32-bit visual: keep them opaque.
    const uint32_t depthMask = depth >= 32 ? ~0u : (1u << depth) - 1;
    return value | (depthMask & ~(red.mask | green.mask | blue.mask));
}

void X11Screen::ConvertRow(const uint8_t* bgrx, int pixels, uint8_t* out) const {
    const bool native = bitsPerPixel == 32 && red.mask == 0xff0000 && green.mask == 0xff00 &&
                        blue.mask == 0xff &&
                        lsbFirst == (std::endian::native == std::endian::little);
    if (native) {
        // The pixels already are in the server's order: only the fourth byte is set.
        const uint32_t rest = PixelValue(0, 0, 0);
        int x = 0;
#if defined(__SSE2__)
        const __m128i keep = _mm_set1_epi32(0xffffff);
        const __m128i fill = _mm_set1_epi32(int(rest));
        for (; x + 4 <= pixels; x += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgrx + x * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                             _mm_or_si128(_mm_and_si128(four, keep), fill));
        }
#endif
        for (; x < pixels; ++x) {
            uint32_t word = 0;
            std::memcpy(&word, bgrx + x * 4, sizeof word);
            word = (word & 0xffffff) | rest;
            std::memcpy(out + x * 4, &word, sizeof word);
        }
        return;
    }
    const int bytesPerPixel = bitsPerPixel / 8;
    for (int x = 0; x < pixels; ++x, bgrx += 4, out += bytesPerPixel) {
        const uint32_t value = PixelValue(bgrx[2], bgrx[1], bgrx[0]);
        for (int b = 0; b < bytesPerPixel; ++b) {
            const int byte = lsbFirst ? b : bytesPerPixel - 1 - b;
            out[b] = uint8_t(value >> (8 * byte));
        }
    }
}

std::vector<X11Area> MonitorsToCover(std::vector<X11Area> monitors, int rootWidth, int rootHeight) {
    std::vector<X11Area> inside;
    for (X11Area area : monitors) {
        const int right = std::min(rootWidth, area.x + area.width);
        const int bottom = std::min(rootHeight, area.y + area.height);
        area.x = std::max(0, area.x);
        area.y = std::max(0, area.y);
        area.width = right - area.x;
        area.height = bottom - area.y;
        // Mirrored outputs share one place: one copy does.
        if (area.width > 0 && area.height > 0 &&
            std::find(inside.begin(), inside.end(), area) == inside.end()) {
            inside.push_back(area);
        }
    }
    std::vector<X11Area> cover;
    for (const X11Area& area : inside) {
        const bool split = std::any_of(inside.begin(), inside.end(), [&](const X11Area& other) {
            return !(other == area) && area.Contains(other);
        });
        if (!split) {
            cover.push_back(area);
        }
    }
    // Overlaps that remain (monitors placed partly over each other): the first one wins.
    if (cover.empty()) {
        cover.push_back({0, 0, rootWidth, rootHeight});
    }
    return cover;
}

void WatchX11Layout(xcb_connection_t* connection, xcb_window_t root) {
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &structure);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr && randr->present) {
        // Screen changes alone: RandR 1.0 knows no other mask, and every change of CRTCs or
        // outputs is told as one too.
        xcb_randr_select_input(connection, root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
}

bool IsX11LayoutChange(xcb_connection_t* connection, const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CONFIGURE_NOTIFY) {
        return true;
    }
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    return randr && randr->present && type == randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
}

xcb_window_t X11RootOf(xcb_connection_t* connection, int screenNumber) {
    const xcb_screen_t* data = ScreenAt(connection, screenNumber);
    return data ? data->root : xcb_window_t(XCB_NONE);
}

bool QueryX11Screen(xcb_connection_t* connection, int screenNumber, X11Screen& screen,
                    std::string& why, const X11Screen* earlier) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* data = ScreenAt(connection, screenNumber);
    if (!data) {
        why = "the display has no screen " + std::to_string(screenNumber);
        return false;
    }
    screen.root = data->root;
    screen.depth = data->root_depth;
    screen.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    screen.resourceBase = setup->resource_id_base;
    screen.resourceMask = setup->resource_id_mask;
    if (screen.depth != 24 && screen.depth != 32) {
        why = "unsupported root depth " + std::to_string(screen.depth);
        return false;
    }
    const xcb_visualtype_t* visual = RootVisual(data);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        why = "the root visual is not TrueColor";
        return false;
    }
    const auto red = ChannelOf(visual->red_mask);
    const auto green = ChannelOf(visual->green_mask);
    const auto blue = ChannelOf(visual->blue_mask);
    if (!red || !green || !blue) {
        why = "unsupported colour masks";
        return false;
    }
    screen.red = *red;
    screen.green = *green;
    screen.blue = *blue;
    TakePixmapFormat(setup, screen);
    if ((screen.bitsPerPixel != 24 && screen.bitsPerPixel != 32) || screen.scanlinePad < 8) {
        why = "unsupported pixmap format of " + std::to_string(screen.bitsPerPixel) +
              " bits per pixel";
        return false;
    }
    // The setup gives the size the server started with; RandR may have changed it since.
    const LayoutCookies cookies =
        AskLayout(connection, screen.root,
                  earlier ? std::optional<bool>(earlier->randrMonitors) : std::nullopt);
    // The last reply first: replies come in order, so the others are in by then.
    auto geometry = TakeReply(xcb_get_geometry_reply(connection, cookies.geometry, nullptr));
    auto [monitors, randrMonitors] = RandrMonitors(connection, cookies);
    screen.randrMonitors = randrMonitors;
    screen.width = geometry ? geometry->width : data->width_in_pixels;
    screen.height = geometry ? geometry->height : data->height_in_pixels;
    screen.monitors = MonitorsToCover(std::move(monitors), screen.width, screen.height);
    return true;
}

} // namespace murivo
