// The meeting point on Windows: a named pipe of this session and user, and a named mutex under
// which a start either reaches the pipe's owner or creates the pipe. The system closes a killed
// program's pipe and abandons its mutex, so nothing of it blocks the next start.
#include "platform/windows/PipeListener.h"

#include <cstdio>
#include <windows.h>

namespace murivo {
namespace {

// At its end a program waits no longer than this for the lock: a stuck start must not hold up
// its exit.
constexpr DWORD kReleaseWaitMs = 2000;

std::string ErrorText(const std::string& what, DWORD code = GetLastError()) {
    return what + " (error " + std::to_string(code) + ")";
}

HANDLE ToHandle(InstanceHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

InstanceHandle FromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<InstanceHandle>(handle);
}

std::uint64_t Fnv1a(const std::wstring& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (wchar_t c : text) {
        // Paths and user names ignore letter case there.
        const wchar_t lower = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        hash ^= static_cast<std::uint16_t>(lower);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The time left until a deadline, in the milliseconds the waits take.
class Deadline {
public:
    explicit Deadline(DWORD ms) : m_end(GetTickCount64() + ms) {}
    DWORD Left() const {
        const ULONGLONG now = GetTickCount64();
        return now >= m_end ? 0 : static_cast<DWORD>(m_end - now);
    }

private:
    ULONGLONG m_end;
};

// Another start holds the lock only while it looks for the listener: a lock that stays taken for
// the whole wait belongs to a start that is stopped or stuck.
class MutexLock {
public:
    MutexLock(const std::filesystem::path& name, const Deadline& deadline) {
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (m_mutex == nullptr)
            return;
        // An abandoned mutex (its owner died holding it) is taken all the same.
        const DWORD waited = WaitForSingleObject(m_mutex, deadline.Left());
        m_bHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        m_bTimedOut = waited == WAIT_TIMEOUT;
    }
    ~MutexLock() {
        if (m_bHeld)
            ReleaseMutex(m_mutex);
        if (m_mutex != nullptr)
            CloseHandle(m_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    bool Held() const { return m_bHeld; }
    bool TimedOut() const { return m_bTimedOut; }
    std::string Error(const std::filesystem::path& name) const {
        if (m_bTimedOut)
            return "another start holds " + name.string() + " and does not let go";
        return ErrorText("cannot lock " + name.string());
    }

private:
    HANDLE m_mutex = nullptr;
    bool m_bHeld = false;
    bool m_bTimedOut = false;
};

enum class Connect { kConnected, kNoListener, kUnanswered, kFailed };

// A pipe that exists but serves other callers, or whose program is stuck, is waited for until
// the deadline.
Connect ConnectTo(const std::filesystem::path& pipe, const Deadline& deadline, HANDLE& handle,
                  std::string& error) {
    for (;;) {
        handle = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return Connect::kConnected;
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND)
            return Connect::kNoListener;
        if (code != ERROR_PIPE_BUSY) {
            error = ErrorText("cannot reach " + pipe.string(), code);
            return Connect::kFailed;
        }
        const DWORD left = deadline.Left();
        if (left > 0 && WaitNamedPipeW(pipe.c_str(), left))
            continue;
        if (left > 0 && GetLastError() == ERROR_FILE_NOT_FOUND)
            continue; // its program ended meanwhile
        error = "the running Murivo takes no connection at " + pipe.string();
        return Connect::kUnanswered;
    }
}

// Waits for one overlapped operation, at most `timeoutMs`; false when it failed or took longer.
bool Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD timeoutMs, DWORD& done) {
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    if (WaitForSingleObject(overlapped.hEvent, timeoutMs) != WAIT_OBJECT_0) {
        CancelIoEx(handle, nullptr);
        GetOverlappedResult(handle, &overlapped, &done, TRUE);
        return false;
    }
    return GetOverlappedResult(handle, &overlapped, &done, FALSE) != 0;
}

SendResult Exchange(HANDLE pipe, const std::string& request, DWORD waitMs, std::string& error) {
    const std::string line = request + "\n";
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD done = 0;
    const BOOL wrote =
        WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), nullptr, &overlapped);
    if (!Finish(pipe, overlapped, wrote, waitMs, done) || done != line.size()) {
        error = ErrorText("cannot send the request");
        CloseHandle(overlapped.hEvent);
        return SendResult::kFailed;
    }
    std::string answer;
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    while (answer.find('\n') == std::string::npos && answer.size() < kInstanceLineMax) {
        const ULONGLONG now = GetTickCount64();
        char buffer[kInstanceLineMax];
        ResetEvent(overlapped.hEvent);
        const BOOL read = ReadFile(pipe, buffer, sizeof(buffer), nullptr, &overlapped);
        if (now >= deadline ||
            !Finish(pipe, overlapped, read, static_cast<DWORD>(deadline - now), done) ||
            done == 0) {
            error = "the running Murivo does not answer";
            CloseHandle(overlapped.hEvent);
            return SendResult::kFailed;
        }
        answer.append(buffer, done);
    }
    CloseHandle(overlapped.hEvent);
    return AnswerResult(answer, request, error);
}

HANDLE Listen(const std::filesystem::path& pipe, std::string& error) {
    // The first instance only: a pipe of that name that anyone else made meanwhile is not taken
    // over (Wine 8 ignores the flag).
    HANDLE handle = CreateNamedPipeW(
        pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, kInstanceLineMax, kInstanceLineMax, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        error = ErrorText("cannot listen at " + pipe.string());
    return handle;
}

} // namespace

// One pipe instance: waiting for a caller, reading its request, or waiting for it to hang up
// after the answer (disconnecting at once could throw the answer away unread).
struct PipeSession {
    enum class State { kConnecting, kConnected, kReading, kAnswered, kDone };
    HANDLE pipe = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    bool pending = false;
    State state = State::kConnecting;
    ULONGLONG since = 0;
    char buffer[kInstanceLineMax];
    std::string line;
};

namespace {

// Makes a pipe instance and starts waiting for its caller; null when it cannot be made. The
// instance takes callers from the moment it exists.
std::unique_ptr<PipeSession> ListeningSession(HANDLE pipe, HANDLE event) {
    if (pipe == INVALID_HANDLE_VALUE)
        return nullptr;
    auto session = std::make_unique<PipeSession>();
    session->pipe = pipe;
    session->overlapped.hEvent = event;
    if (ConnectNamedPipe(pipe, &session->overlapped)) {
        session->pending = true; // completes through the event
        return session;
    }
    switch (GetLastError()) {
    case ERROR_IO_PENDING:
        session->pending = true;
        return session;
    case ERROR_PIPE_CONNECTED:
        // A caller came before the wait began.
        session->state = PipeSession::State::kConnected;
        SetEvent(event);
        return session;
    default:
        CloseHandle(pipe);
        return nullptr;
    }
}

void CloseSession(PipeSession& session) {
    if (session.pending) {
        CancelIoEx(session.pipe, &session.overlapped);
        DWORD done = 0;
        GetOverlappedResult(session.pipe, &session.overlapped, &done, TRUE);
    }
    CloseHandle(session.pipe);
}

} // namespace

bool InstanceAddressFor(const std::filesystem::path& iniFile, InstanceAddress& address,
                        std::string& error) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    wchar_t user[256] = {};
    DWORD userLength = 256;
    if (!GetUserNameW(user, &userLength)) {
        error = ErrorText("cannot tell the user's name");
        return false;
    }
    std::error_code ignored;
    std::filesystem::path file =
        std::filesystem::weakly_canonical(std::filesystem::absolute(iniFile, ignored), ignored);
    if (file.empty())
        file = iniFile;
    wchar_t name[64];
    std::swprintf(
        name, 64, L"murivo-%lu-%016llx", static_cast<unsigned long>(session),
        static_cast<unsigned long long>(Fnv1a(std::wstring(user) + L"|" + file.native())));
    address.socket = std::wstring(L"\\\\.\\pipe\\") + name;
    // Local\: the session's own namespace.
    address.lock = std::wstring(L"Local\\") + name;
    return true;
}

namespace {

InstanceClaim Listening(const InstanceAddress& address, HANDLE pipe) {
    InstanceClaim claim;
    std::unique_ptr<PipeSession> session =
        ListeningSession(pipe, CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (session == nullptr) {
        claim.error = ErrorText("cannot wait for callers at " + address.socket.string());
        return claim;
    }
    claim.kind = InstanceClaim::Kind::kListening;
    claim.fd = reinterpret_cast<InstanceHandle>(session.release());
    return claim;
}

} // namespace

InstanceClaim ClaimInstance(const InstanceAddress& address, int waitMs) {
    InstanceClaim claim;
    const Deadline deadline(static_cast<DWORD>(waitMs));
    MutexLock lock(address.lock, deadline);
    if (!lock.Held()) {
        claim.kind =
            lock.TimedOut() ? InstanceClaim::Kind::kUnanswered : InstanceClaim::Kind::kFailed;
        claim.error = lock.Error(address.lock);
        return claim;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    switch (ConnectTo(address.socket, deadline, handle, claim.error)) {
    case Connect::kConnected:
        // A pipe of the name, whoever made it, is reached and never joined as a second listener.
        claim.kind = InstanceClaim::Kind::kConnected;
        claim.fd = FromHandle(handle);
        break;
    case Connect::kUnanswered:
        claim.kind = InstanceClaim::Kind::kUnanswered;
        break;
    case Connect::kNoListener:
        handle = Listen(address.socket, claim.error);
        if (handle != INVALID_HANDLE_VALUE)
            return Listening(address, handle);
        break;
    case Connect::kFailed:
        break;
    }
    return claim;
}

SendResult SendOnConnection(InstanceHandle fd, const std::string& request, std::string& error,
                            int waitMs) {
    const SendResult sent = Exchange(ToHandle(fd), request, static_cast<DWORD>(waitMs), error);
    CloseHandle(ToHandle(fd));
    return sent;
}

SendResult SendToInstance(const InstanceAddress& address, const std::string& request,
                          std::string& error, int waitMs) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    {
        const Deadline deadline(static_cast<DWORD>(waitMs));
        MutexLock lock(address.lock, deadline);
        if (!lock.Held()) {
            error = lock.Error(address.lock);
            return SendResult::kFailed;
        }
        switch (ConnectTo(address.socket, deadline, handle, error)) {
        case Connect::kConnected:
            break;
        case Connect::kNoListener:
            return SendResult::kNotRunning;
        case Connect::kUnanswered:
        case Connect::kFailed:
            return SendResult::kFailed;
        }
    }
    return SendOnConnection(FromHandle(handle), request, error, waitMs);
}

void ReleaseInstance(const InstanceAddress& address, InstanceHandle listenFd) {
    if (listenFd < 0)
        return;
    std::unique_ptr<PipeSession> session(reinterpret_cast<PipeSession*>(listenFd));
    MutexLock lock(address.lock, Deadline(kReleaseWaitMs));
    const HANDLE event = session->overlapped.hEvent;
    CloseSession(*session);
    CloseHandle(event);
}

namespace {
// Callers served at once; more wait for the pipe.
constexpr std::size_t kMaxSessions = 8;
} // namespace

PipeListener::PipeListener(InstanceAddress address, InstanceHandle pipe)
    : m_address(std::move(address)) {
    std::unique_ptr<PipeSession> first(reinterpret_cast<PipeSession*>(pipe));
    m_event = first->overlapped.hEvent;
    m_sessions.push_back(std::move(first));
}

PipeListener::~PipeListener() {
    // Under the lock, so that a start meanwhile finds either this program or none.
    MutexLock lock(m_address.lock, Deadline(kReleaseWaitMs));
    for (auto& session : m_sessions)
        CloseSession(*session);
    CloseHandle(m_event);
}

bool PipeListener::HasCallers() const {
    for (const auto& session : m_sessions) {
        if (session->state == PipeSession::State::kReading)
            return true;
    }
    return false;
}

void PipeListener::AddListeningInstance(void* pipe) {
    if (std::unique_ptr<PipeSession> session = ListeningSession(pipe, m_event))
        m_sessions.push_back(std::move(session));
}

void PipeListener::StartRead(PipeSession& session) {
    session.overlapped = {};
    session.overlapped.hEvent = m_event;
    if (ReadFile(session.pipe, session.buffer, sizeof(session.buffer), nullptr,
                 &session.overlapped) ||
        GetLastError() == ERROR_IO_PENDING) {
        session.pending = true;
    } else {
        session.pending = false;
        session.state = PipeSession::State::kDone; // the caller went away
    }
}

bool PipeListener::Serve(PipeSession& session,
                         const std::function<std::string(const std::string&)>& take) {
    DWORD done = 0;
    const bool ok = GetOverlappedResult(session.pipe, &session.overlapped, &done, FALSE) != 0;
    if (!ok && GetLastError() == ERROR_IO_INCOMPLETE)
        return false;
    Advance(session, ok, done, take);
    return true;
}

void PipeListener::Advance(PipeSession& session, bool ok, DWORD done,
                           const std::function<std::string(const std::string&)>& take) {
    session.pending = false;
    switch (session.state) {
    case PipeSession::State::kConnecting:
        if (!ok) {
            session.state = PipeSession::State::kDone;
            return;
        }
        session.state = PipeSession::State::kReading;
        session.since = GetTickCount64();
        StartRead(session);
        return;
    case PipeSession::State::kReading: {
        if (!ok || done == 0) {
            session.state = PipeSession::State::kDone; // gone before it said anything
            return;
        }
        session.line.append(session.buffer, done);
        const size_t end = session.line.find('\n');
        if (end == std::string::npos) {
            if (session.line.size() >= kInstanceLineMax)
                session.state = PipeSession::State::kDone; // no request is this long
            else
                StartRead(session);
            return;
        }
        const std::string answer = take(session.line.substr(0, end)) + "\n";
        OVERLAPPED write{};
        write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD written = 0;
        // A few bytes into the instance's empty buffer: done at once.
        const BOOL wrote = WriteFile(session.pipe, answer.data(), static_cast<DWORD>(answer.size()),
                                     nullptr, &write);
        const bool sent = Finish(session.pipe, write, wrote, 1000, written);
        CloseHandle(write.hEvent);
        if (!sent) {
            session.state = PipeSession::State::kDone;
            return;
        }
        session.state = PipeSession::State::kAnswered;
        StartRead(session);
        return;
    }
    case PipeSession::State::kAnswered:
        // The caller hung up; anything more it says is ignored until it does.
        if (!ok || done == 0)
            session.state = PipeSession::State::kDone;
        else
            StartRead(session);
        return;
    case PipeSession::State::kConnected:
    case PipeSession::State::kDone:
        return;
    }
}

void PipeListener::OnEvent(const std::function<std::string(const std::string&)>& take) {
    ResetEvent(m_event);
    // Every operation started here resets the shared event, which may swallow the signal of one
    // that ended meanwhile: look again until a whole round finds nothing to do. Operations that
    // end after that set the event again.
    for (bool progress = true; progress;) {
        progress = false;
        bool listening = false;
        for (std::size_t i = 0; i < m_sessions.size(); ++i) {
            PipeSession& session = *m_sessions[i];
            if (session.state == PipeSession::State::kConnected) {
                session.state = PipeSession::State::kReading;
                session.since = GetTickCount64();
                StartRead(session);
                progress = true;
            } else if (session.pending) {
                progress = Serve(session, take) || progress;
            }
        }
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            PipeSession& session = **it;
            if (session.state == PipeSession::State::kDone) {
                DisconnectNamedPipe(session.pipe);
                CloseHandle(session.pipe);
                it = m_sessions.erase(it);
                continue;
            }
            listening = listening || session.state == PipeSession::State::kConnecting;
            ++it;
        }
        // Always one instance waiting for the next caller.
        if (!listening && m_sessions.size() < kMaxSessions) {
            const std::size_t before = m_sessions.size();
            AddListeningInstance(CreateNamedPipeW(
                m_address.socket.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                PIPE_UNLIMITED_INSTANCES, kInstanceLineMax, kInstanceLineMax, 0, nullptr));
            progress = progress || m_sessions.size() != before;
        }
    }
}

void PipeListener::DropSilentCallers(unsigned long long olderThanMs) {
    const ULONGLONG now = GetTickCount64();
    for (auto& session : m_sessions) {
        if (session->state == PipeSession::State::kReading && now - session->since >= olderThanMs) {
            CancelIoEx(session->pipe, &session->overlapped);
            DWORD done = 0;
            GetOverlappedResult(session->pipe, &session->overlapped, &done, TRUE);
            session->pending = false;
            session->state = PipeSession::State::kDone;
        }
    }
    SetEvent(m_event); // OnEvent closes them
}

} // namespace murivo
