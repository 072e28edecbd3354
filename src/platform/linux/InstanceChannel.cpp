#include "platform/InstanceChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace murivo {
namespace {

// At its end a program waits no longer than this for the lock: a stuck start must not hold up
// its exit, and a socket file it leaves is cleared by the next start.
constexpr int kReleaseWaitMs = 2000;
// A busy lock or a full backlog is looked at again after this, doubling up to the longest.
constexpr int kFirstRetryMs = 2;
constexpr int kLongestRetryMs = 100;

std::string ErrorText(const std::string& what, int code = errno) {
    return what + ": " + std::strerror(code);
}

enum class Outcome { kDone, kNoListener, kTimedOut, kInterrupted, kFailed };

// A bounded wait that SIGTERM and SIGINT cut short. A start holds them while it claims the
// meeting point, so they stay pending, and a signalfd sees them; where they are not held, they
// end the process as usual.
class Deadline {
public:
    explicit Deadline(int ms)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        m_signals = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~Deadline() {
        if (m_signals >= 0)
            close(m_signals);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Until `fd` is ready for `events`: kDone, kTimedOut or kInterrupted.
    Outcome WaitFor(int fd, short events) { return Poll(fd, events, -1); }
    // Pauses for `ms` (less when the deadline comes first): kDone, kTimedOut or kInterrupted.
    Outcome Pause(int ms) { return Poll(-1, 0, ms); }

private:
    Outcome Poll(int fd, short events, int pauseMs) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  m_end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return Outcome::kTimedOut;
            const int timeout = pauseMs >= 0 ? static_cast<int>(std::min<long long>(left, pauseMs))
                                             : static_cast<int>(std::min<long long>(left, 60'000));
            pollfd waiting[2] = {{m_signals, POLLIN, 0}, {fd, events, 0}};
            const int ready = poll(waiting, 2, timeout);
            if (ready < 0 && errno != EINTR)
                return Outcome::kFailed;
            if (ready > 0 && (waiting[0].revents & POLLIN) != 0)
                return Outcome::kInterrupted;
            if (ready > 0 && waiting[1].revents != 0)
                return Outcome::kDone;
            if (ready == 0 && pauseMs >= 0)
                return left <= pauseMs ? Outcome::kTimedOut : Outcome::kDone;
        }
    }

    std::chrono::steady_clock::time_point m_end;
    int m_signals = -1;
};

// Waits once more, for twice as long as the time before (up to the longest).
Outcome Retry(Deadline& deadline, int& pauseMs) {
    const Outcome waited = deadline.Pause(pauseMs);
    pauseMs = std::min(pauseMs * 2, kLongestRetryMs);
    return waited;
}

bool FillAddress(const std::filesystem::path& socketPath, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = socketPath.native();
    if (text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The lock every start takes while it looks for a listener; closing the file releases it, and
// so does the end of the process, however it ends.
class LockFile {
public:
    explicit LockFile(const std::filesystem::path& path)
        : m_fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {}
    ~LockFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Another start holds the lock only while it looks for the listener: a lock that stays
    // taken for the whole wait belongs to a start that is stopped or stuck.
    Outcome Take(Deadline& deadline) {
        if (m_fd < 0)
            return Outcome::kFailed;
        for (int pause = kFirstRetryMs;;) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return Outcome::kDone;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return Outcome::kFailed;
            const Outcome waited = Retry(deadline, pause);
            if (waited != Outcome::kDone)
                return waited;
        }
    }

private:
    int m_fd = -1;
};

std::string LockError(Outcome outcome, const std::filesystem::path& lock) {
    if (outcome == Outcome::kTimedOut)
        return "another start holds " + lock.string() + " and does not let go";
    return ErrorText("cannot lock " + lock.string());
}

// A program that is stopped or whose event loop hangs takes no connection once its backlog is
// full: the connection does not block, and is tried again until the deadline.
Outcome ConnectTo(const std::filesystem::path& socketPath, Deadline& deadline, int& fd,
                  std::string& error) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) {
        error = "socket path too long: " + socketPath.string();
        return Outcome::kFailed;
    }
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ErrorText("socket");
        return Outcome::kFailed;
    }
    Outcome found = Outcome::kFailed;
    for (int pause = kFirstRetryMs;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return Outcome::kDone;
        const int cause = errno;
        if (cause == EINTR)
            continue;
        // No file, or a file that no program listens on any more (left by a killed one).
        if (cause == ENOENT || cause == ECONNREFUSED) {
            found = Outcome::kNoListener;
            break;
        }
        if (cause != EAGAIN) {
            error = ErrorText("cannot reach " + socketPath.string(), cause);
            break;
        }
        found = Retry(deadline, pause);
        if (found == Outcome::kTimedOut)
            error = "the running Murivo takes no connection at " + socketPath.string();
        if (found != Outcome::kDone)
            break;
    }
    close(fd);
    fd = -1;
    return found;
}

// Writes the request and reads the answer line, within the deadline.
SendResult Exchange(int fd, const std::string& request, Deadline& deadline, std::string& error) {
    const std::string line = request + "\n";
    // One short line into a new connection's empty buffer.
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        error = ErrorText("cannot send the request");
        return SendResult::kFailed;
    }
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < kInstanceLineMax) {
        const Outcome waited = deadline.WaitFor(fd, POLLIN);
        if (waited != Outcome::kDone) {
            error = waited == Outcome::kInterrupted ? "interrupted"
                                                    : "the running Murivo does not answer";
            return SendResult::kFailed;
        }
        char buffer[kInstanceLineMax];
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            error = "the running Murivo closed the connection without an answer";
            return SendResult::kFailed;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    return AnswerResult(answer, request, error);
}

int Listen(const std::filesystem::path& socketPath, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) {
        error = "socket path too long: " + socketPath.string();
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ErrorText("socket");
        return -1;
    }
    // Under the lock nobody listens here: what is left is a killed program's file.
    unlink(socketPath.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 16) != 0) {
        error = ErrorText("cannot listen at " + socketPath.string());
        close(fd);
        return -1;
    }
    return fd;
}

InstanceClaim::Kind KindOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::kTimedOut:
        return InstanceClaim::Kind::kUnanswered;
    case Outcome::kInterrupted:
        return InstanceClaim::Kind::kInterrupted;
    default:
        return InstanceClaim::Kind::kFailed;
    }
}

} // namespace

InstanceClaim ClaimInstance(const InstanceAddress& address, int waitMs) {
    InstanceClaim claim;
    Deadline deadline(waitMs);
    LockFile lock(address.lock);
    const Outcome locked = lock.Take(deadline);
    if (locked != Outcome::kDone) {
        claim.kind = KindOf(locked);
        claim.error = LockError(locked, address.lock);
        return claim;
    }
    int fd = -1;
    const Outcome found = ConnectTo(address.socket, deadline, fd, claim.error);
    switch (found) {
    case Outcome::kNoListener:
        claim.fd = Listen(address.socket, claim.error);
        if (claim.fd >= 0)
            claim.kind = InstanceClaim::Kind::kListening;
        break;
    case Outcome::kDone:
        // The answer is awaited outside the lock: the program may be busy for a while (a folder
        // scan at its start), and other starts are not held up meanwhile.
        claim.kind = InstanceClaim::Kind::kConnected;
        claim.fd = fd;
        break;
    default:
        claim.kind = KindOf(found);
        break;
    }
    return claim;
}

SendResult SendOnConnection(InstanceHandle fd, const std::string& request, std::string& error,
                            int waitMs) {
    Deadline deadline(waitMs);
    const SendResult sent = Exchange(static_cast<int>(fd), request, deadline, error);
    close(static_cast<int>(fd));
    return sent;
}

SendResult SendToInstance(const InstanceAddress& address, const std::string& request,
                          std::string& error, int waitMs) {
    int fd = -1;
    {
        // A program that is starting binds and listens under the lock: waiting for it here means
        // never finding its socket half made.
        Deadline deadline(waitMs);
        LockFile lock(address.lock);
        const Outcome locked = lock.Take(deadline);
        if (locked != Outcome::kDone) {
            error = LockError(locked, address.lock);
            return SendResult::kFailed;
        }
        switch (ConnectTo(address.socket, deadline, fd, error)) {
        case Outcome::kDone:
            break;
        case Outcome::kNoListener:
            return SendResult::kNotRunning;
        default:
            return SendResult::kFailed;
        }
    }
    return SendOnConnection(fd, request, error, waitMs);
}

void ReleaseInstance(const InstanceAddress& address, InstanceHandle listenFd) {
    if (listenFd < 0)
        return;
    // While this program listens no other one binds the path (they reach this one instead), so
    // under the lock the file is still this one's.
    Deadline deadline(kReleaseWaitMs);
    LockFile lock(address.lock);
    if (lock.Take(deadline) == Outcome::kDone)
        unlink(address.socket.c_str());
    close(static_cast<int>(listenFd));
}

} // namespace murivo
