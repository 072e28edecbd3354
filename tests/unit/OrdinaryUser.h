#pragma once

// Runs part of a test with an ordinary user's rights: root may read and write any file, so
// permission checks only show as another user. Under root the body runs in a forked child as
// "nobody", owning `folder`; otherwise it runs here. The body's result comes back as text.

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace murivo {

inline std::string AsOrdinaryUser(const std::filesystem::path& folder,
                                  const std::function<std::string()>& body) {
#ifdef _WIN32
    (void)folder;
    return body();
#else
    if (geteuid() != 0)
        return body();
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return "no user nobody";
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::error_code ec;
        if (lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            _exit(2);
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Files named "other-*" stay root's: another user's files.
            if (it->path().filename().string().rfind("other-", 0) != 0 &&
                lchown(it->path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                _exit(2);
        }
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0)
            _exit(2);
        const std::string out = body();
        const bool ok = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(ok ? 0 : 3);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + std::to_string(status) + " " + out;
    // Root takes the folder back so the fixture can remove it.
    if (lchown(folder.c_str(), 0, 0) != 0)
        return "the folder could not be taken back: " + out;
    return out;
#endif
}

} // namespace murivo
