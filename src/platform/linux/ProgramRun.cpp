#include "platform/linux/ProgramRun.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace murivo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxOutput = 64 * 1024;

// Our environment with `extra` (NAME=VALUE) set on top; it points into `extra` and environ.
std::vector<char*> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<char*> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        bool replaced = false;
        for (const std::string& added : extra)
            replaced = replaced || (added.size() > name.size() && added[name.size()] == '=' &&
                                    added.compare(0, name.size(), name) == 0);
        if (!replaced)
            entries.push_back(*entry);
    }
    for (const std::string& added : extra)
        entries.push_back(const_cast<char*>(added.c_str()));
    entries.push_back(nullptr);
    return entries;
}

// outputFd >= 0 becomes the program's stdout, options.stderrFd >= 0 its stderr.
pid_t Spawn(const std::vector<std::string>& argv, int outputFd, int& error,
            const ProgramStartOptions& options = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> environment = EnvironmentWith(options.environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (options.stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.stderrFd, STDERR_FILENO);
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
    error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Where execvp would find `program`, looked up now: the child of a fork may only make system
// calls. Empty when there is none.
std::string ExecutablePath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Spawn, for a program that must end with the thread that starts it: posix_spawn cannot ask
// for a parent-death signal, so this forks, and the child makes only system calls until exec.
pid_t SpawnEndingWithUs(const std::vector<std::string>& argv, int& error,
                        const ProgramStartOptions& options) {
    const std::string program = ExecutablePath(argv.front());
    if (program.empty()) {
        error = ENOENT;
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> environment = EnvironmentWith(options.environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = errno;
        return -1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int number = 1; number < NSIG; ++number)
            std::signal(number, SIG_DFL);
        const int input = open("/dev/null", O_RDONLY);
        if (input >= 0 && input != STDIN_FILENO)
            dup2(input, STDIN_FILENO);
        if (options.stderrFd >= 0)
            dup2(options.stderrFd, STDERR_FILENO);
        syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) // we ended before the signal was asked for
            _exit(127);
        execve(program.c_str(), args.data(), environment.data());
        _exit(127);
    }
    error = 0;
    return pid;
}

enum class ChildState { kRunning, kReaped, kLost };

// waitpid that goes on after signals. Lost: someone else reaped it, its status is gone.
ChildState Reap(pid_t pid, int& status, int options) {
    for (;;) {
        const pid_t done = waitpid(pid, &status, options);
        if (done == pid)
            return ChildState::kReaped;
        if (done == 0)
            return ChildState::kRunning; // only with WNOHANG
        if (errno != EINTR)
            return ChildState::kLost;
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

// What the program wrote into the memory file that was its stdout.
std::string ReadOutput(int fd) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    while (text.size() < kMaxOutput) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    if (text.size() > kMaxOutput)
        text.resize(kMaxOutput);
    return text;
}

// Waits until the child has ended or the deadline has passed.
ChildState WaitUntil(pid_t pid, int pidfd, Clock::time_point deadline, int& status) {
    ChildState state = Reap(pid, status, WNOHANG);
    while (state == ChildState::kRunning) {
        const Clock::duration remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            break;
        WaitForChange(pidfd, remaining);
        state = Reap(pid, status, WNOHANG);
    }
    return state;
}

int OpenPidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

ProgramRunResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                            std::string* output) {
    ProgramRunResult result;
    if (output)
        output->clear();
    if (argv.empty() || argv.front().empty()) {
        result.startError = ENOENT;
        return result;
    }
    // A memory file rather than a pipe: the program never blocks on a full pipe while we wait.
    const int outputFd = output ? memfd_create("murivo-output", MFD_CLOEXEC) : -1;
    if (output && outputFd < 0) {
        result.startError = errno;
        return result;
    }
    const pid_t pid = Spawn(argv, outputFd, result.startError);
    if (pid < 0) {
        if (outputFd >= 0)
            close(outputFd);
        return result;
    }
    result.started = true;

    const int pidfd = OpenPidfd(pid);
    int status = 0;
    ChildState state = WaitUntil(pid, pidfd, Clock::now() + timeout, status);
    if (state == ChildState::kRunning) {
        result.timedOut = true;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        state = Reap(pid, status, 0);
    }
    if (pidfd >= 0)
        close(pidfd);
    if (state == ChildState::kReaped && !result.timedOut && WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitStatus = WEXITSTATUS(status);
    }
    if (outputFd >= 0) {
        *output = ReadOutput(outputFd);
        close(outputFd);
    }
    return result;
}

pid_t StartProgram(const std::vector<std::string>& argv, int& error,
                   const ProgramStartOptions& options) {
    if (argv.empty() || argv.front().empty()) {
        error = ENOENT;
        return -1;
    }
    if (options.endsWithUs)
        return SpawnEndingWithUs(argv, error, options);
    return Spawn(argv, -1, error, options);
}

bool ProgramStillRuns(pid_t pid, int* waitStatus) {
    int status = 0;
    const ChildState state = Reap(pid, status, WNOHANG);
    if (state == ChildState::kReaped && waitStatus)
        *waitStatus = status;
    return state == ChildState::kRunning;
}

void EndProgram(pid_t pid, std::chrono::milliseconds grace) {
    int status = 0;
    if (Reap(pid, status, WNOHANG) != ChildState::kRunning)
        return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    const int pidfd = OpenPidfd(pid);
    if (WaitUntil(pid, pidfd, Clock::now() + grace, status) == ChildState::kRunning) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        Reap(pid, status, 0);
    }
    if (pidfd >= 0)
        close(pidfd);
}

} // namespace murivo
