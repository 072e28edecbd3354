#pragma once

#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// The monitors as Qt knows them now (RandR's outputs and monitors on X11, the compositor's
// outputs on Wayland), named by their output, in Qt's logical units, those of the desktop's own
// layout. Qt follows a monitor added, removed or turned from the event loop, so the next call
// sees it.
std::vector<Monitor> QtScreenLayout();

} // namespace murivo
