#pragma once

#include <cstdint>
#include <functional>

namespace murivo {

// Window-timer semantics for the frame: SetTimer returns the timer's id (0 on failure) and ticks
// arrive on the interface thread through the callback until KillTimer.
class ITimerService {
public:
    using TickHandler = std::function<void(std::uintptr_t id)>;

    virtual ~ITimerService() = default;
    virtual void SetTickHandler(TickHandler handler) = 0;
    virtual std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t periodMs) = 0;
    virtual void KillTimer(std::uintptr_t id) = 0;
};

} // namespace murivo
