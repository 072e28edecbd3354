#pragma once

#include <string>

namespace murivo {

// Why the GUI cannot start on this machine, or empty when a display is reachable. Windows always
// has its desktop, so the answer there is always empty.
std::string WhyNoDisplay();

} // namespace murivo
