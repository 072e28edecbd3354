#pragma once

#include <sched.h>

namespace murivo {

// For as long as it lives, the calling thread runs as a batch thread (SCHED_BATCH) and so does
// not take the processor from a thread that wakes it: the X server writes every part of a reply
// on its own, and a waiting thread that ran as soon as each part was in would wake once per part.
// Needs no rights; a thread of another policy is left alone, and where the policy cannot be
// changed nothing else changes.
class BatchScheduling {
public:
    BatchScheduling();
    ~BatchScheduling();
    BatchScheduling(const BatchScheduling&) = delete;
    BatchScheduling& operator=(const BatchScheduling&) = delete;

private:
    int m_policy = SCHED_OTHER;
    sched_param m_parameters{};
    bool m_switched = false;
};

} // namespace murivo
