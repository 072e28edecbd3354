#include "platform/InstanceChannel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace murivo {
namespace {

// Long enough for a program that is still scanning its folders at start-up to take a request.
constexpr int kAnswerTimeoutMs = 20'000;

std::string ErrorText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A folder only this user can enter, made when missing.
bool PrivateFolder(const std::filesystem::path& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrorText("cannot make " + folder.string());
        return false;
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        error = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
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
    explicit LockFile(const std::filesystem::path& path) {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~LockFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

enum class Connect { kConnected, kNoListener, kFailed };

Connect ConnectTo(const std::filesystem::path& socketPath, int& fd, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) {
        error = "socket path too long: " + socketPath.string();
        return Connect::kFailed;
    }
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ErrorText("socket");
        return Connect::kFailed;
    }
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return Connect::kConnected;
    const int cause = errno;
    close(fd);
    fd = -1;
    // No file, or a file that no program listens on any more (left by a killed one).
    if (cause == ENOENT || cause == ECONNREFUSED)
        return Connect::kNoListener;
    errno = cause;
    error = ErrorText("cannot reach " + socketPath.string());
    return Connect::kFailed;
}

// Writes the request and reads the answer line; the wait for the answer is bounded.
SendResult Exchange(int fd, const std::string& request, std::string& error) {
    const std::string line = request + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        error = ErrorText("cannot send the request");
        return SendResult::kFailed;
    }
    std::string answer;
    pollfd waiting{fd, POLLIN, 0};
    while (answer.find('\n') == std::string::npos && answer.size() < kInstanceLineMax) {
        const int ready = poll(&waiting, 1, kAnswerTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            error = "the running Murivo does not answer";
            return SendResult::kFailed;
        }
        char buffer[kInstanceLineMax];
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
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

} // namespace

bool InstanceAddressFor(const std::filesystem::path& iniFile, InstanceAddress& address,
                        std::string& error) {
    std::filesystem::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == getuid()) {
        folder = std::filesystem::path(runtime) / "murivo";
    } else {
        folder = "/tmp/murivo-" + std::to_string(getuid());
    }
    if (!PrivateFolder(folder, error))
        return false;
    std::error_code ignored;
    std::filesystem::path file =
        std::filesystem::weakly_canonical(std::filesystem::absolute(iniFile, ignored), ignored);
    if (file.empty())
        file = iniFile;
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx",
                  static_cast<unsigned long long>(Fnv1a(file.native())));
    address.socket = folder / (std::string(name) + ".socket");
    address.lock = folder / (std::string(name) + ".lock");
    sockaddr_un probe;
    if (!FillAddress(address.socket, probe)) {
        error = "socket path too long: " + address.socket.string();
        return false;
    }
    return true;
}

InstanceClaim ClaimInstance(const InstanceAddress& address) {
    InstanceClaim claim;
    LockFile lock(address.lock);
    if (!lock.Held()) {
        claim.error = ErrorText("cannot lock " + address.lock.string());
        return claim;
    }
    int fd = -1;
    const Connect found = ConnectTo(address.socket, fd, claim.error);
    claim.fd = fd;
    switch (found) {
    case Connect::kFailed:
        break;
    case Connect::kNoListener:
        claim.fd = Listen(address.socket, claim.error);
        if (claim.fd >= 0)
            claim.kind = InstanceClaim::Kind::kListening;
        break;
    case Connect::kConnected:
        // The answer is awaited outside the lock: the program may be busy for a while (a folder
        // scan at its start), and other starts are not held up meanwhile.
        claim.kind = InstanceClaim::Kind::kConnected;
        break;
    }
    return claim;
}

SendResult SendOnConnection(InstanceHandle fd, const std::string& request, std::string& error) {
    const SendResult sent = Exchange(static_cast<int>(fd), request, error);
    close(static_cast<int>(fd));
    return sent;
}

SendResult SendToInstance(const InstanceAddress& address, const std::string& request,
                          std::string& error) {
    int fd = -1;
    {
        // A program that is starting binds and listens under the lock: waiting for it here means
        // never finding its socket half made.
        LockFile lock(address.lock);
        switch (ConnectTo(address.socket, fd, error)) {
        case Connect::kFailed:
            return SendResult::kFailed;
        case Connect::kNoListener:
            return SendResult::kNotRunning;
        case Connect::kConnected:
            break;
        }
    }
    return SendOnConnection(fd, request, error);
}

void ReleaseInstance(const InstanceAddress& address, InstanceHandle listenFd) {
    if (listenFd < 0)
        return;
    // While this program listens no other one binds the path (they reach this one instead), so
    // under the lock the file is still this one's.
    LockFile lock(address.lock);
    if (lock.Held())
        unlink(address.socket.c_str());
    close(static_cast<int>(listenFd));
}

} // namespace murivo
