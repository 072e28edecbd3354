#include "platform/linux/X11SharedSegment.h"

#include <xcb/shm.h>

#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <utility>

namespace murivo {
namespace {

std::mutex s_keptMutex;
X11SharedSegment s_kept;

// The keeper asks for nothing, so anything to read on its socket is an error or the end of the
// connection: its server is gone.
bool KeeperAlive(xcb_connection_t* keeper) {
    pollfd socket{xcb_get_file_descriptor(keeper), POLLIN, 0};
    return !xcb_connection_has_error(keeper) && ::poll(&socket, 1, 0) == 0;
}

} // namespace

void X11SharedSegment::Release(X11SharedSegment& segment) {
    if (segment.keeper) {
        // Its attachment goes with it.
        xcb_disconnect(segment.keeper);
    }
    if (segment.address) {
        shmdt(segment.address);
    }
    segment = {};
}

X11SharedSegment X11SharedSegment::Take(const std::string& display, std::size_t size) {
    {
        std::lock_guard lock(s_keptMutex);
        if (s_kept.address && s_kept.size == size && s_kept.display == display) {
            X11SharedSegment kept = std::exchange(s_kept, X11SharedSegment{});
            if (kept.keeper && !KeeperAlive(kept.keeper)) {
                // That server is gone; this one maps the segment afresh.
                xcb_disconnect(kept.keeper);
                kept.keeper = nullptr;
            }
            return kept;
        }
        Release(s_kept);
    }
    X11SharedSegment segment;
    segment.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.id < 0) {
        return {};
    }
    void* address = shmat(segment.id, nullptr, 0);
    // Linux lets the server attach a segment marked for removal while we hold it.
    shmctl(segment.id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) {
        return {};
    }
    segment.address = static_cast<std::uint8_t*>(address);
    segment.size = size;
    segment.display = display;
    return segment;
}

void X11SharedSegment::Keep(X11SharedSegment segment, bool serverDone) {
    if (!segment.address) {
        return;
    }
    if (!serverDone || segment.size > kKeptBytes) {
        Release(segment);
        return;
    }
    if (!segment.keeper) {
        xcb_connection_t* keeper =
            xcb_connect(segment.display.empty() ? nullptr : segment.display.c_str(), nullptr);
        xcb_generic_error_t* error =
            xcb_connection_has_error(keeper)
                ? nullptr
                : xcb_request_check(keeper, xcb_shm_attach_checked(keeper, xcb_generate_id(keeper),
                                                                   uint32_t(segment.id), 1));
        // Attached before the uploading connection detaches, so the server keeps its mapping.
        if (xcb_connection_has_error(keeper) || error) {
            xcb_disconnect(keeper);
            keeper = nullptr;
        }
        std::free(error);
        segment.keeper = keeper;
    }
    std::lock_guard lock(s_keptMutex);
    Release(s_kept);
    s_kept = std::move(segment);
}

} // namespace murivo
