#include "platform/CommandLinkSupport.h"

#include "platform/windows/WindowsVersion.h"

namespace murivo {

bool PlatformHasNativeCommandLink() {
    // The system's command link control came with major version 6.
    return PlatformMajorVersion() >= 6;
}

} // namespace murivo
