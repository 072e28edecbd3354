// Exit code: major version * 2, plus 1 when the command link button leaves drawing to the
// platform's control.
#include "platform/CommandLinkSupport.h"
#include "platform/windows/WindowsVersion.h"

int main() {
    return static_cast<int>(murivo::PlatformMajorVersion() * 2) +
           (murivo::PlatformHasNativeCommandLink() ? 1 : 0);
}
