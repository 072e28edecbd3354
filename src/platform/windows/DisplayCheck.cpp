#include "platform/DisplayCheck.h"

namespace murivo {

// A Windows program always runs on a desktop; Qt reports its own failures.
std::string WhyNoDisplay() {
    return {};
}

} // namespace murivo
