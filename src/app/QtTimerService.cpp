#include "app/QtTimerService.h"

#include <QTimer>
#include <limits>

namespace murivo {

void QtTimerService::SetTickHandler(TickHandler handler) {
    m_handler = std::move(handler);
}

std::uintptr_t QtTimerService::SetTimer(std::uintptr_t id, std::uint32_t periodMs) {
    if (id == 0 || periodMs == 0 ||
        periodMs > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return 0;
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (m_handler)
                m_handler(id);
        });
    }
    // Setting a running timer again restarts its period, as window timers do.
    timer->start(static_cast<int>(periodMs));
    return id;
}

void QtTimerService::KillTimer(std::uintptr_t id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

} // namespace murivo
