#include "platform/linux/X11RootWallpaperWorker.h"

#include "platform/linux/BatchScheduling.h"

#include <malloc.h>
#include <pthread.h>
#include <utility>

namespace murivo {

X11RootWallpaperWorker::~X11RootWallpaperWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        CancelLocked(m_show);
        CancelLocked(m_ahead);
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void X11RootWallpaperWorker::CancelLocked(Slot& slot) {
    slot.waiting.reset();
    if (slot.running) {
        slot.running->store(true);
    }
}

void X11RootWallpaperWorker::Cancel(Kind kind) {
    std::lock_guard lock(m_mutex);
    CancelLocked(SlotOf(kind));
}

void X11RootWallpaperWorker::PromoteAhead() {
    std::lock_guard lock(m_mutex);
    CancelLocked(m_show);
    m_show.waiting = std::move(m_ahead.waiting);
    m_ahead.waiting.reset();
    m_show.running = std::move(m_ahead.running);
    m_ahead.running.reset();
}

void X11RootWallpaperWorker::Submit(Kind kind, Task task) {
    {
        std::lock_guard lock(m_mutex);
        Slot& slot = SlotOf(kind);
        CancelLocked(slot);
        slot.waiting = std::move(task);
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
}

void X11RootWallpaperWorker::Run() {
    // Named, so that tools listing the program's threads tell it apart.
    pthread_setname_np(pthread_self(), "murivo-x11");
    // Background work that nobody waits for, and that waits on the X server often.
    const BatchScheduling batch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_show.waiting || m_ahead.waiting; });
        if (m_stopping) {
            return;
        }
        Slot& slot = m_show.waiting ? m_show : m_ahead;
        Task task = std::move(*slot.waiting);
        slot.waiting.reset();
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        slot.running = cancelled;
        lock.unlock();
        task(*cancelled);
        task = nullptr;
        // A picture's buffers are large and freed at once: give the memory back to the system
        // rather than keep it for the next picture, minutes away.
        malloc_trim(0);
        lock.lock();
        // The task may have changed places meanwhile.
        for (Slot* place : {&m_show, &m_ahead}) {
            if (place->running == cancelled) {
                place->running.reset();
            }
        }
    }
}

} // namespace murivo
