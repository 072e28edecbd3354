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
    // The periods asked of one timer, and how often it was killed: the frame runs the rotation
    // timer and, while it scans, a progress timer.
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> StartsOf(std::uintptr_t id) const {
        std::vector<std::pair<std::uintptr_t, std::uint32_t>> starts;
        for (const auto& start : started) {
            if (start.first == id)
                starts.push_back(start);
        }
        return starts;
    }
    std::vector<std::uintptr_t> KillsOf(std::uintptr_t id) const {
        std::vector<std::uintptr_t> kills;
        for (std::uintptr_t kill : killed) {
            if (kill == id)
                kills.push_back(kill);
        }
        return kills;
    }

    std::vector<std::pair<std::uintptr_t, std::uint32_t>> started;
    std::vector<std::uintptr_t> killed;
    bool failStart = false;

private:
    TickHandler m_handler;
};

} // namespace murivo
