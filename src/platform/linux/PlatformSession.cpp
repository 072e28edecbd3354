#include "platform/PlatformSession.h"

namespace murivo {

// Nothing to start on Linux.
PlatformSession::~PlatformSession() = default;

bool PlatformSession::Start(Notice) {
    return true;
}

} // namespace murivo
