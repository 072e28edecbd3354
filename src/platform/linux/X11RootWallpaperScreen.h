#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace murivo {

// One monitor's place on the root window, in root pixels.
struct X11Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const X11Area&) const = default;
    bool Contains(const X11Area& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
};

// One colour channel of a TrueColor visual: where its bits sit in a pixel value.
struct X11Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// The root window, the layout of its monitors, and what a pixmap for it looks like in memory.
struct X11Screen {
    xcb_window_t root = XCB_NONE;
    int width = 0;
    int height = 0;
    uint8_t depth = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t scanlinePad = 0;
    bool lsbFirst = true;
    X11Channel red, green, blue;
    uint32_t resourceBase = 0;
    uint32_t resourceMask = 0;
    // Each gets its own copy of the picture; never empty, never overlapping.
    std::vector<X11Area> monitors;
    // RandR (1.5 or later) names the monitors.
    bool randrMonitors = false;

    uint32_t BytesPerRow(int pixels) const {
        const uint32_t bits = uint32_t(pixels) * bitsPerPixel;
        return (bits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
    }
    // The pixel value of an opaque colour.
    uint32_t PixelValue(uint8_t r, uint8_t g, uint8_t b) const;
    // Writes `pixels` pixels of 4 bytes (blue, green, red, ignored) as one row of a pixmap of
    // this screen.
    void ConvertRow(const uint8_t* bgrx, int pixels, uint8_t* out) const;
    bool SameLayout(const X11Screen& other) const {
        return root == other.root && width == other.width && height == other.height &&
               monitors == other.monitors;
    }
};

// Reads the screen from the server (the root's current size, RandR's monitors); false with
// `why` set when its pixels are of a kind this program cannot write. `earlier`, a query on the
// same connection, spares asking again what cannot have changed (RandR's version).
bool QueryX11Screen(xcb_connection_t* connection, int screenNumber, X11Screen& screen,
                    std::string& why, const X11Screen* earlier = nullptr);

// Has the server tell this connection of every later change of the screen's layout: the root's
// size and its monitors (RandR's screen changes; a monitor a client sets or deletes only
// reconfigures the root). Only rare events: the connection may go unread for hours.
void WatchX11Layout(xcb_connection_t* connection, xcb_window_t root);

// Whether `event`, read on a connection that watches the layout, tells of a change of it.
bool IsX11LayoutChange(xcb_connection_t* connection, const xcb_generic_event_t* event);

// The root window of screen `screenNumber`; none when the display has no such screen.
xcb_window_t X11RootOf(xcb_connection_t* connection, int screenNumber);

// The monitors to cover: RandR's active monitors inside the root window; where one holds
// others (a monitor split into parts), the parts; the whole root when RandR names none.
std::vector<X11Area> MonitorsToCover(std::vector<X11Area> monitors, int rootWidth, int rootHeight);

} // namespace murivo
