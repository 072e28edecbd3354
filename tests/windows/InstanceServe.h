#pragma once

#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "platform/windows/PipeListener.h"

namespace murivo {

// Serves a claimed pipe, as the program's event loop does, until `stop` is set: answers "ok" to
// the known words and counts them, refuses the others.
inline void ServePipe(const InstanceAddress& address, InstanceHandle pipe, HANDLE stop,
                      std::atomic<int>& taken) {
    const std::set<std::string> known{"next", "previous", "pause", "settings", "navigate", "quit"};
    PipeListener listener(address, pipe);
    HANDLE events[] = {stop, listener.Event()};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        listener.OnEvent([&](const std::string& line) -> std::string {
            if (known.count(line) == 0)
                return "unknown request";
            ++taken;
            return kInstanceAnswerOk;
        });
    }
}

// ServePipe on a thread of its own, for a pipe claimed by a thread that stays alive (Windows
// ends a thread's pipe operations when the thread ends).
class PipeServer {
public:
    PipeServer(InstanceAddress address, InstanceHandle pipe)
        : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_thread =
            std::thread([this, address, pipe] { ServePipe(address, pipe, m_stop, m_taken); });
    }
    ~PipeServer() {
        SetEvent(m_stop);
        m_thread.join();
        CloseHandle(m_stop);
    }
    int Taken() const { return m_taken.load(); }

private:
    HANDLE m_stop;
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

} // namespace murivo
