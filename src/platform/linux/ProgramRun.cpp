#include "platform/linux/ProgramRun.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace murivo {
namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, int& error) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a timeout also ends what it started; no signal blocked
    // or ignored just because we block or ignore it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    pid_t pid = -1;
    error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

enum class ChildState { Running, Reaped, Lost };

// waitpid that goes on after signals. Lost: someone else reaped it, its status is gone.
ChildState Reap(pid_t pid, int& status, int options) {
    for (;;) {
        const pid_t done = waitpid(pid, &status, options);
        if (done == pid)
            return ChildState::Reaped;
        if (done == 0)
            return ChildState::Running; // only with WNOHANG
        if (errno != EINTR)
            return ChildState::Lost;
    }
}

// Sleeps until the child may have ended or the time is up. A pidfd wakes us the moment it ends;
// without one (old kernels) we look again every few milliseconds.
void WaitForChange(int pidfd, Clock::duration remaining) {
    using std::chrono::milliseconds;
    const auto ms = std::chrono::ceil<milliseconds>(remaining).count();
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        poll(&entry, 1, static_cast<int>(ms > INT_MAX ? INT_MAX : ms));
        return;
    }
    const timespec step{0, (ms < 10 ? ms : 10) * 1000 * 1000};
    nanosleep(&step, nullptr);
}

} // namespace

ProgramRunResult RunProgram(const std::vector<std::string>& argv,
                            std::chrono::milliseconds timeout) {
    ProgramRunResult result;
    if (argv.empty() || argv.front().empty()) {
        result.startError = ENOENT;
        return result;
    }
    const pid_t pid = Spawn(argv, result.startError);
    if (pid < 0)
        return result;
    result.started = true;

    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const Clock::time_point deadline = Clock::now() + timeout;
    int status = 0;
    ChildState state = Reap(pid, status, WNOHANG);
    while (state == ChildState::Running) {
        const Clock::duration remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero()) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            state = Reap(pid, status, 0);
            break;
        }
        WaitForChange(pidfd, remaining);
        state = Reap(pid, status, WNOHANG);
    }
    if (pidfd >= 0)
        close(pidfd);
    if (state == ChildState::Reaped && !result.timedOut && WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

} // namespace murivo
