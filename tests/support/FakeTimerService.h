#pragma once

#include <utility>
#include <vector>

#include "app/ITimerService.h"

namespace murivo {

// Records the frame's timer requests; Fire() delivers a tick as the event loop would.
class FakeTimerService : public murivo::ITimerService {
public:
    void SetTickHandler(TickHandler handler) override { m_handler = std::move(handler); }
    std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t periodMs) override {
        started.emplace_back(id, periodMs);
        return failStart ? 0 : id;
    }
    void KillTimer(std::uintptr_t id) override { killed.push_back(id); }
    void Fire(std::uintptr_t id) {
        if (m_handler)
            m_handler(id);
    }

    std::vector<std::pair<std::uintptr_t, std::uint32_t>> started;
    std::vector<std::uintptr_t> killed;
    bool failStart = false;

private:
    TickHandler m_handler;
};

} // namespace murivo
