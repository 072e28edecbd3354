#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace murivo {

// The one thread that prepares pictures, so that decoding never holds up the event loop. It
// knows two kinds of task, each with one place: a picture to show (run first) and a picture to
// prepare ahead. A new task takes its kind's place: the one waiting there is dropped, and the
// one of that kind already running is told to stop. The thread starts with the first task and
// sleeps, without waking, while there is none.
class X11RootWallpaperWorker {
public:
    enum class Kind { kShow, kAhead };
    // Runs on the worker thread; should return soon after `cancelled` turns true.
    using Task = std::function<void(const std::atomic<bool>& cancelled)>;

    X11RootWallpaperWorker() = default;
    // Stops the running task and waits for it; waiting tasks are dropped.
    ~X11RootWallpaperWorker();
    X11RootWallpaperWorker(const X11RootWallpaperWorker&) = delete;
    X11RootWallpaperWorker& operator=(const X11RootWallpaperWorker&) = delete;

    void Submit(Kind kind, Task task);
    // Drops the waiting task of that kind and stops the running one of that kind.
    void Cancel(Kind kind);
    // Makes the task prepared ahead (waiting or running) the task to show, in place of the one
    // there: a picture asked for while it was being prepared ahead.
    void PromoteAhead();

private:
    struct Slot {
        std::optional<Task> waiting;
        std::shared_ptr<std::atomic<bool>> running; // the running task's stop flag
    };
    void Run();
    Slot& SlotOf(Kind kind) { return kind == Kind::kShow ? m_show : m_ahead; }
    void CancelLocked(Slot& slot);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Slot m_show;
    Slot m_ahead;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace murivo
