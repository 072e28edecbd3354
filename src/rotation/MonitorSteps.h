#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// A picture's shape, as far as it is known; a square one or one not measured yet fits any
// monitor.
enum class PictureShape : std::uint8_t { kUnknown, kSquare, kLandscape, kPortrait };

// The monitors in the order they take pictures: the primary first, then left to right, then top
// to bottom.
std::vector<Monitor> InPictureOrder(std::vector<Monitor> monitors);

// The monitors that show pictures of their own: a monitor split into parts (one that holds
// another whole, as `xrandr --setmonitor` lays parts over an output) gives way to its parts, and
// of mirrored monitors (the same place) the first stands for all. Order kept.
std::vector<Monitor> SeparateMonitors(std::vector<Monitor> monitors);

// Where each kind of monitor stands in the list: the picture an upright monitor (taller than
// wide) took last, and the one the others took last.
struct MonitorCursors {
    int wide = 0;
    int tall = 0;
};

// One step of every monitor through a list of `count` entries: the entry each monitor of
// `ordered` shows next, forward or back (none for an empty list). Upright monitors walk the
// portrait pictures, the others the landscape ones, both the square and unmeasured ones; a kind
// the list holds no picture of walks all of them. The k monitors of one kind move their cursor
// by k such pictures, and within one step two monitors share a picture only when the list holds
// too few.
std::vector<std::size_t> StepMonitors(const std::vector<Monitor>& ordered, std::size_t count,
                                      const std::function<PictureShape(std::size_t)>& shapeOf,
                                      bool forward, MonitorCursors& cursors);

} // namespace murivo
