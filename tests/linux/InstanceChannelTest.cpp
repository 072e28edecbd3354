// The meeting point of the programs of one settings file on Linux (platform/linux/InstancePlace.cpp
// and InstanceChannel.cpp): where it is, that it lets one program listen and the others reach it,
// and that no wait in it lasts beyond its deadline or past a termination signal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestFolder.h"
#include "platform/InstanceChannel.h"

namespace fs = std::filesystem;
using murivo::InstanceAddress;
using murivo::InstanceClaim;
using murivo::SendResult;

namespace {

constexpr const char* kPlaceVariables[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};

// Each test sets the variables that choose the place, and gets the process's own back after.
class InstanceChannelTest : public ::testing::Test {
protected:
    TestFolder dir;
    std::map<std::string, std::optional<std::string>> saved;

    void SetUp() override {
        for (const char* name : kPlaceVariables) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        Use(dir.Mkdir("run"), dir.Mkdir("cache"), dir.Mkdir("home"));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    static void Set(const char* name, const std::optional<fs::path>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    static void Use(const std::optional<fs::path>& runtime, const std::optional<fs::path>& cache,
                    const std::optional<fs::path>& home) {
        Set("XDG_RUNTIME_DIR", runtime);
        Set("XDG_CACHE_HOME", cache);
        Set("HOME", home);
    }
    InstanceAddress Address(const fs::path& ini) {
        InstanceAddress address;
        std::string error;
        EXPECT_TRUE(murivo::InstanceAddressFor(ini, address, error)) << error;
        return address;
    }
};

// Serves a claimed socket as the program does, one request per connection, until stopped.
class Listener {
public:
    explicit Listener(const InstanceAddress& address, murivo::InstanceHandle fd)
        : m_address(address), m_fd(static_cast<int>(fd)) {
        fcntl(m_fd, F_SETFL, 0); // accept waits
        m_thread = std::thread([this] {
            for (;;) {
                const int client = accept(m_fd, nullptr, nullptr);
                if (m_stop || client < 0) {
                    close(client);
                    return;
                }
                char buffer[64] = {};
                // The request comes in one piece: it is a few bytes.
                if (recv(client, buffer, sizeof buffer - 1, 0) > 0)
                    ++m_taken;
                send(client, "ok\n", 3, MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~Listener() {
        // One more caller wakes the thread, which then sees that it is to stop.
        m_stop = true;
        std::string ignored;
        murivo::SendToInstance(m_address, "stop", ignored, 1000);
        m_thread.join();
    }
    int Taken() const { return m_taken; }

private:
    InstanceAddress m_address;
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

// Runs `body` in a child process, which must end within `deadlineMs` (it is killed after); the
// child's exit status, or -1 when it had to be killed. A wait without a bound then fails the test
// instead of hanging it.
int InChild(const std::function<int()>& body, int deadlineMs,
            const std::function<void(pid_t)>& meanwhile = {}) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    if (meanwhile)
        meanwhile(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The kinds as exit statuses of a child.
int KindCode(InstanceClaim::Kind kind) {
    return 10 + static_cast<int>(kind);
}

TEST_F(InstanceChannelTest, TheRuntimeFolderIsTheMeetingPlaceWhenOnlyThisUserCanReachIt) {
    const InstanceAddress address = Address(dir / "murivo.ini");
    EXPECT_EQ(address.socket.parent_path(), dir / "run" / "murivo");
    EXPECT_EQ(address.lock.parent_path(), dir / "run" / "murivo");
    EXPECT_EQ(address.note, "");
    struct stat info {};
    ASSERT_EQ(stat((dir / "run" / "murivo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A runtime folder that another user could have made or can enter is not used: the programs meet
// in the user's own cache folder instead, and the note says why and where.
TEST_F(InstanceChannelTest, ARuntimeFolderOthersCanReachGivesWayToTheCacheFolder) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const fs::path longRuntime = dir.Mkdir(std::string(90, 'r'));
    const struct Case {
        const char* what;
        std::function<std::optional<fs::path>()> runtime;
        const char* because;
    } cases[] = {
        {"unset", [] { return std::nullopt; }, "XDG_RUNTIME_DIR is unset"},
        {"relative", [] { return fs::path("run"); }, "run is not a folder"},
        {"missing", [&] { return dir / "gone"; }, "gone is not a folder"},
        {"its folder open to others",
         [&] {
             const fs::path open = dir.Mkdir("open/murivo");
             chmod(open.c_str(), 0755);
             return open.parent_path();
         },
         "is not a private folder of this user"},
        {"its folder another user's",
         [&] {
             const fs::path theirs = dir.Mkdir("theirs/murivo");
             chmod(theirs.c_str(), 0700);
             EXPECT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             return theirs.parent_path();
         },
         "is not a private folder of this user"},
        {"another user's",
         [&] {
             const fs::path theirs = dir.Mkdir("other-run");
             EXPECT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             return theirs;
         },
         "other-run belongs to another user"},
        {"writable by all",
         [&] {
             const fs::path shared = dir.Mkdir("shared");
             chmod(shared.c_str(), 0777);
             return shared;
         },
         "shared can be changed by other users"},
        {"too long for a socket", [&] { return longRuntime; }, "too long a path for a socket"},
        // Not even root may make a folder there.
        {"not writable", [] { return fs::path("/proc"); }, "cannot make /proc/murivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.runtime(), dir / "cache", dir / "home");
        const InstanceAddress address = Address(dir / "murivo.ini");
        const fs::path expected = dir / "cache" / "murivo" / "instances";
        EXPECT_EQ(address.socket.parent_path(), expected);
        EXPECT_NE(address.note.find(c.because), std::string::npos) << address.note;
        EXPECT_NE(address.note.find("meet in " + expected.string()), std::string::npos)
            << address.note;
        struct stat info {};
        ASSERT_EQ(stat(expected.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(InstanceChannelTest, TheCacheFolderIsTheHomesWithoutXdgCacheHome) {
    Use(std::nullopt, std::nullopt, dir / "home");
    EXPECT_EQ(Address(dir / "murivo.ini").socket.parent_path(),
              dir / "home" / ".cache" / "murivo" / "instances");
}

// With no private place at all the start is told why, and meets nobody.
TEST_F(InstanceChannelTest, NoPrivatePlaceIsAnError) {
    const fs::path shared = dir.Mkdir("shared");
    chmod(shared.c_str(), 0777);
    Use(std::nullopt, shared, dir / "home");
    InstanceAddress address;
    std::string error;
    EXPECT_FALSE(murivo::InstanceAddressFor(dir / "murivo.ini", address, error));
    EXPECT_NE(error.find("XDG_RUNTIME_DIR is unset"), std::string::npos) << error;
    EXPECT_NE(error.find(shared.string() + " can be changed by other users"), std::string::npos)
        << error;
}

// Every spelling of one settings file meets one program; another file meets another.
TEST_F(InstanceChannelTest, EverySpellingOfOneSettingsFileMeetsOneProgram) {
    const fs::path ini = dir.Write("conf/murivo.ini");
    fs::create_directory_symlink(dir / "conf", dir / "link");
    const fs::path expected = Address(ini).socket;
    for (const fs::path& spelling :
         {fs::relative(ini, fs::current_path()), dir / "conf" / "." / "murivo.ini",
          dir / "conf" / ".." / "conf" / "murivo.ini", dir / "link" / "murivo.ini"}) {
        EXPECT_EQ(Address(spelling).socket, expected) << spelling;
    }
    EXPECT_NE(Address(dir / "conf" / "other.ini").socket, expected);
    // With the cache folder as the place too.
    Use(std::nullopt, dir / "cache", dir / "home");
    EXPECT_EQ(Address(fs::relative(ini, fs::current_path())).socket, Address(ini).socket);
}

// In the runtime folder, and in the cache folder that stands in for it.
TEST_F(InstanceChannelTest, TheFirstStartListensAndTheOthersReachIt) {
    for (const bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "cache folder");
        Use(runtime ? std::optional<fs::path>(dir / "run") : std::nullopt, dir / "cache",
            dir / "home");
        const InstanceAddress address = Address(dir / "murivo.ini");
        std::string error;
        EXPECT_EQ(murivo::SendToInstance(address, "next", error), SendResult::kNotRunning);
        InstanceClaim first = murivo::ClaimInstance(address);
        ASSERT_EQ(first.kind, InstanceClaim::Kind::kListening) << first.error;
        {
            Listener listener(address, first.fd);
            InstanceClaim second = murivo::ClaimInstance(address);
            ASSERT_EQ(second.kind, InstanceClaim::Kind::kConnected) << second.error;
            EXPECT_EQ(murivo::SendOnConnection(second.fd, "settings", error),
                      SendResult::kDelivered)
                << error;
            EXPECT_EQ(murivo::SendToInstance(address, "next", error), SendResult::kDelivered)
                << error;
            EXPECT_EQ(listener.Taken(), 2);
        }
        murivo::ReleaseInstance(address, first.fd);
        EXPECT_FALSE(fs::exists(address.socket));
        EXPECT_EQ(murivo::SendToInstance(address, "next", error), SendResult::kNotRunning);
    }
}

// A program that stops answering, with its backlog full, or a start that holds the lock without
// end: every wait ends at its deadline with a message, never later.
TEST_F(InstanceChannelTest, AStuckProgramCostsAtMostTheWait) {
    const InstanceAddress address = Address(dir / "murivo.ini");
    InstanceClaim stuck = murivo::ClaimInstance(address);
    ASSERT_EQ(stuck.kind, InstanceClaim::Kind::kListening) << stuck.error;
    // Callers fill the backlog of a program that accepts none.
    std::vector<int> callers;
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    std::strncpy(target.sun_path, address.socket.c_str(), sizeof(target.sun_path) - 1);
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
            close(fd);
            break;
        }
        callers.push_back(fd);
    }
    ASSERT_GT(callers.size(), 1u);
    constexpr int kWaitMs = 300;
    EXPECT_EQ(InChild(
                  [&] {
                      std::string error;
                      const SendResult sent =
                          murivo::SendToInstance(address, "next", error, kWaitMs);
                      return sent == SendResult::kFailed &&
                                     error.find("takes no connection") != std::string::npos
                                 ? 0
                                 : 1;
                  },
                  10 * kWaitMs),
              0);
    EXPECT_EQ(InChild([&] { return KindCode(murivo::ClaimInstance(address, kWaitMs).kind); },
                      10 * kWaitMs),
              KindCode(InstanceClaim::Kind::kUnanswered));
    for (int fd : callers)
        close(fd);
    murivo::ReleaseInstance(address, stuck.fd);

    // A lock that another start never lets go of.
    const int held = open(address.lock.c_str(), O_RDWR);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(InChild(
                  [&] {
                      const InstanceClaim claim = murivo::ClaimInstance(address, kWaitMs);
                      return claim.error.find("holds " + address.lock.string()) == std::string::npos
                                 ? 1
                                 : KindCode(claim.kind);
                  },
                  10 * kWaitMs),
              KindCode(InstanceClaim::Kind::kUnanswered));
    close(held);
}

// A start holds SIGTERM and SIGINT while it claims the meeting point: either one still ends its
// wait long before the deadline.
TEST_F(InstanceChannelTest, ATerminationSignalEndsTheWait) {
    const InstanceAddress address = Address(dir / "murivo.ini");
    const int held = open(address.lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const int status = InChild(
            [&] {
                sigset_t signals;
                sigemptyset(&signals);
                sigaddset(&signals, SIGTERM);
                sigaddset(&signals, SIGINT);
                sigprocmask(SIG_BLOCK, &signals, nullptr);
                close(pipeFds[0]);
                close(pipeFds[1]); // waiting from here
                return KindCode(murivo::ClaimInstance(address).kind);
            },
            5000,
            [&](pid_t child) {
                close(pipeFds[1]);
                char ignored;
                EXPECT_EQ(read(pipeFds[0], &ignored, 1), 0);
                close(pipeFds[0]);
                kill(child, signal);
            });
        EXPECT_EQ(status, KindCode(InstanceClaim::Kind::kInterrupted));
    }
    close(held);
}

// A killed program's socket file stays behind; the next start takes its place.
TEST_F(InstanceChannelTest, AKilledProgramsSocketDoesNotBlockTheNextStart) {
    const InstanceAddress address = Address(dir / "murivo.ini");
    ASSERT_EQ(InChild(
                  [&] {
                      const InstanceClaim claim = murivo::ClaimInstance(address);
                      return claim.kind == InstanceClaim::Kind::kListening ? 0 : 1;
                  },
                  5000),
              0);
    ASSERT_TRUE(fs::exists(address.socket));
    std::string error;
    EXPECT_EQ(murivo::SendToInstance(address, "next", error), SendResult::kNotRunning) << error;
    InstanceClaim next = murivo::ClaimInstance(address);
    EXPECT_EQ(next.kind, InstanceClaim::Kind::kListening) << next.error;
    murivo::ReleaseInstance(address, next.fd);
}

} // namespace
