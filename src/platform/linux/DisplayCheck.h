#pragma once

#include <string>

namespace murivo {

// Why the GUI cannot start on this machine, or empty when a display is reachable.
std::string WhyNoDisplay();

} // namespace murivo
