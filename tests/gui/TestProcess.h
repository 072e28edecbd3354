#pragma once

// A helper program for a test (a private bus, a settings daemon, a compositor, a stand-in
// service): started in its own process group with its own environment, output to a log file,
// ended with everything it started when the test is done.

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace murivo {

// Polls `condition` until it holds or `timeout` has passed; lets Qt deliver queued events
// (D-Bus signals) in between.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TestProcess {
public:
    // nullopt unsets a variable. `logFile` "" sends the output to /dev/null. `outputFd` >= 0
    // becomes stdout instead (for a pipe the test reads).
    TestProcess(const std::vector<std::string>& argv,
                const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                const std::string& logFile = {}, int outputFd = -1) {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : env) {
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : variables)
            envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (std::string& arg : args)
            argp.push_back(arg.data());
        argp.push_back(nullptr);
        const std::string log = logFile.empty() ? std::string("/dev/null") : logFile;

        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (out >= 0) {
                dup2(outputFd >= 0 ? outputFd : out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (in >= 0)
                dup2(in, STDIN_FILENO);
            execvpe(argp[0], argp.data(), envp.data());
            _exit(127);
        }
        if (m_pid > 0)
            setpgid(m_pid, m_pid); // also from here, so the group exists before we use it
    }
    ~TestProcess() { Stop(); }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }

    bool Running() {
        if (m_pid <= 0 || m_status)
            return false;
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            m_status = status;
        return done == 0;
    }

    // Ends it (SIGTERM, then SIGKILL once `grace` has passed) and everything in its group; its
    // wait status.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(2)) {
        if (m_pid <= 0)
            return -1;
        if (Running()) {
            kill(-m_pid, SIGTERM);
            if (!WaitUntil([this] { return !Running(); }, grace)) {
                kill(-m_pid, SIGKILL);
                int status = 0;
                while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
                }
                m_status = status;
            }
        }
        kill(-m_pid, SIGKILL); // whatever it left behind in its group
        return m_status.value_or(-1);
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

} // namespace murivo
