#include "platform/DisplayCheck.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace murivo {

std::string WhyNoDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string(platform) != "xcb")
        return {}; // the user chose a platform; Qt reports its own failures
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        int error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (error == 0)
            return {};
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland != nullptr && *wayland != '\0' && platform == nullptr)
            return {};
        return std::string("cannot connect to the X display ") + display;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0' && platform == nullptr)
        return {};
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

} // namespace murivo
