#pragma once

// Runs a piece of a test in a forked child. GLib reads the schema directories, the settings
// backend and XDG_CONFIG_HOME once per process and keeps them, so each environment gets a fresh
// process; this test process itself never touches GSettings.

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace murivo {

struct ChildOutcome {
    bool exitedNormally = false;
    int exitCode = -1;
    int signal = 0;
    std::string output; // what the body returned
    bool Ok() const { return exitedNormally && exitCode == 0; }
};

// nullopt unsets the variable.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Sets `env`, makes GLib warnings and criticals fatal (a child that trips one dies with a signal),
// runs `body` and hands back its result.
inline ChildOutcome RunForked(const EnvChanges& env, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL |
                                                           G_LOG_LEVEL_WARNING));
        const std::string out = body();
        size_t written = 0;
        while (written < out.size()) {
            const ssize_t n = write(fds[1], out.data() + written, out.size() - written);
            if (n <= 0)
                _exit(3);
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    ChildOutcome outcome;
    if (pid < 0) {
        close(fds[0]);
        return outcome;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            outcome.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitedNormally = WIFEXITED(status);
    outcome.exitCode = outcome.exitedNormally ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

} // namespace murivo
