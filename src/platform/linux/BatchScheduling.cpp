#include "platform/linux/BatchScheduling.h"

#include <pthread.h>

namespace murivo {

BatchScheduling::BatchScheduling() {
    if (pthread_getschedparam(pthread_self(), &m_policy, &m_parameters) == 0 &&
        m_policy == SCHED_OTHER) {
        const sched_param batch{};
        m_switched = pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch) == 0;
    }
}

BatchScheduling::~BatchScheduling() {
    if (m_switched) {
        pthread_setschedparam(pthread_self(), m_policy, &m_parameters);
    }
}

} // namespace murivo
