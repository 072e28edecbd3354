#pragma once

#include <QObject>
#include <map>

#include "app/ITimerService.h"

class QTimer;

namespace murivo {

// Repeating Qt timers keyed by the frame's timer id. Precise timers: a coarse timer may drift by
// 5 %, over an hour on a 24-hour period.
class QtTimerService : public QObject, public ITimerService {
    Q_OBJECT
public:
    void SetTickHandler(TickHandler handler) override;
    std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t periodMs) override;
    void KillTimer(std::uintptr_t id) override;

private:
    TickHandler m_handler;
    std::map<std::uintptr_t, QTimer*> m_timers;
};

} // namespace murivo
