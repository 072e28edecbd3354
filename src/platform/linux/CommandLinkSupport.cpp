#include "platform/CommandLinkSupport.h"
#include "platform/INativeCommandLink.h"

namespace murivo {

// Linux desktops have no command link control of their own: the button draws itself.
bool PlatformHasNativeCommandLink() {
    return false;
}

std::unique_ptr<INativeCommandLink> CreateNativeCommandLink(const std::function<std::uintptr_t()>&,
                                                            INativeCommandLink::Events) {
    return nullptr;
}

} // namespace murivo
