#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/InstanceChannel.h"

namespace murivo {

// The listening end of the meeting point, served from the Qt event loop: a local socket on Linux,
// the named pipe on Windows. Each complete request line of a later start goes to `take`, whose
// result is the answer. A caller that says nothing for kSilentCallerMs is dropped.
class InstanceListener {
public:
    static constexpr int kSilentCallerMs = 5000;

    virtual ~InstanceListener() = default;
};

// Takes over `listenFd` from ClaimInstance (not negative); `address` says what to release when the
// listener goes. It serves on the calling thread.
std::unique_ptr<InstanceListener>
ListenForInstances(InstanceHandle listenFd, InstanceAddress address,
                   std::function<std::string(const std::string& request)> take);

} // namespace murivo
