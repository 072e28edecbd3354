#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/InstanceChannel.h"

namespace murivo {

struct PipeSession;

// The listening end on Windows: the named pipe, with always one instance waiting for the next
// caller while others are served. One event, which the caller's event loop watches, tells that
// OnEvent has something to do.
class PipeListener {
public:
    // Takes over the first pipe instance from ClaimInstance, which already waits for a caller (on
    // the thread that claimed it: the one that must serve it, as Windows ends a thread's pipe
    // operations with the thread); `address` names the pipe and the lock under which it is
    // closed again.
    PipeListener(InstanceAddress address, InstanceHandle pipe);
    ~PipeListener();
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    void* Event() const { return m_event; }
    // Serves what has come: each complete request line goes to `take`, whose result is the answer.
    void OnEvent(const std::function<std::string(const std::string& request)>& take);
    // Callers connected longer than this without a complete request are dropped.
    void DropSilentCallers(unsigned long long olderThanMs);
    bool HasCallers() const;

private:
    void AddListeningInstance(void* pipe);
    // False while the session's operation goes on.
    bool Serve(PipeSession& session, const std::function<std::string(const std::string&)>& take);
    void Advance(PipeSession& session, bool ok, unsigned long done,
                 const std::function<std::string(const std::string&)>& take);
    void StartRead(PipeSession& session);

    InstanceAddress m_address;
    void* m_event;
    std::vector<std::unique_ptr<PipeSession>> m_sessions;
};

} // namespace murivo
