/*
 * Finds out whether a display can be reached by actually connecting to it and closing again,
 * before Qt is asked to. WhyNoDisplay reads the environment, tries X and then Wayland, and words a
 * reason only if neither answers.
 */
#include "platform/DisplayCheck.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace murivo {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool XReachable() {
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // disconnect is needed either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

// The compositor's socket: WAYLAND_DISPLAY, relative to XDG_RUNTIME_DIR unless absolute.
bool WaylandReachable(const std::string& name) {
    // `name` must not be empty. With XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes
    // /run/user/1000/wayland-0.
    const std::string path = name.front() == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un address{};
    // Equal length is refused too: the terminating zero copied below needs a byte.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

} // namespace

std::string WhyNoDisplay() {
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty() && platform != "xcb")
        return {}; // the user chose a platform; Qt reports its own failures
    const std::string display = Env("DISPLAY");
    // With "xcb" chosen, a reachable Wayland compositor would not help, so it is left out.
    const std::string wayland = platform.empty() ? Env("WAYLAND_DISPLAY") : "";
    if (!display.empty() && XReachable())
        return {};
    if (!wayland.empty() && WaylandReachable(wayland))
        return {};
    if (!display.empty())
        return "cannot connect to the X display " + display;
    if (!wayland.empty())
        return "cannot connect to the Wayland display " + wayland;
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

} // namespace murivo
