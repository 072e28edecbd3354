#include "settings/IniProfileFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace murivo {

namespace {

// The file a write must replace: `file` itself, or the end of the chain of links it starts.
// A dangling link gives the path it points to, so the write creates its target.
bool ResolveLinks(const std::filesystem::path& file, std::filesystem::path& target, int& error) {
    target = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(4096, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        const std::filesystem::path next(link);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    error = ELOOP;
    return false;
}

} // namespace

namespace detail {

ProfileError ReadSettingsFile(const std::filesystem::path& file, std::size_t maxSize,
                              std::string& bytes) {
    ProfileError error;
    // The type first, so that neither a pipe nor a device is ever opened; then without blocking,
    // and the type again on what was opened.
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            error = {ProfileError::Kind::kUnreadable, errno};
    } else if (!S_ISREG(info.st_mode)) {
        error = {ProfileError::Kind::kNotAFile, 0};
    } else if (const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
               fd < 0) {
        error = {ProfileError::Kind::kUnreadable, errno};
    } else {
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            error = {ProfileError::Kind::kNotAFile, 0};
        } else if (static_cast<std::uintmax_t>(info.st_size) > maxSize) {
            error = {ProfileError::Kind::kTooLarge, 0};
        } else {
            // One read past the size seen tells a file that grew meanwhile.
            bytes.resize(static_cast<size_t>(info.st_size) + 1);
            size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    error = {ProfileError::Kind::kUnreadable, errno};
                    break;
                }
                if (n == 0)
                    break;
                got += static_cast<size_t>(n);
                if (got == bytes.size() && bytes.size() <= maxSize)
                    bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
            }
            if (!error && got > maxSize)
                error = {ProfileError::Kind::kTooLarge, 0};
            bytes.resize(got);
        }
        close(fd);
    }
    return error;
}

ProfileError SettingsWriteTarget(const std::filesystem::path& file, std::filesystem::path& target) {
    target = file;
    std::error_code ec;
    int error = 0;
    if (!ResolveLinks(file, target, error))
        return {ProfileError::Kind::kWriteFailed, error};
    // Renaming over a file needs only the folder's permission; the file's own must agree too.
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return {ProfileError::Kind::kNotAFile, 0};
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return {ProfileError::Kind::kReadOnly, errno};
    } else if (target == file && target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    return {};
}

} // namespace detail

} // namespace murivo
