#include "settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace murivo {

namespace {

std::atomic<int> g_writesInProgress{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

struct WriteInProgress {
    WriteInProgress() { g_writesInProgress.fetch_add(1); }
    ~WriteInProgress() { g_writesInProgress.fetch_sub(1); }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
};

#ifndef _WIN32
// The temporary names mkstemp gives for `name`: "." + name + "." + six characters.
bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
    return entry.size() == name.size() + 8 && entry[0] == '.' &&
           entry.substr(1, name.size()) == name && entry[name.size() + 1] == '.';
}

// Removes the temporary files of `name` that interrupted writes left in the folder: only regular
// files of this user, never following a link.
void RemoveLeftovers(int folder, const std::string& name) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        if (!IsTemporaryNameOf(entry->d_name, name))
            continue;
        struct stat info {};
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(dir);
}

int WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<size_t>(n);
    }
    return 0;
}
#endif

} // namespace

bool AtomicWriteInProgress() {
    return g_writesInProgress.load() > 0;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes, int* error) {
    WriteInProgress inProgress;
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    int failure = 0;
#ifndef _WIN32
    const std::string name = file.filename().string();
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        if (error != nullptr)
            *error = errno;
        return false;
    }
    RemoveLeftovers(folderFd, name);
    std::string temp = (folder / ("." + name + ".XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        failure = errno;
    } else {
        struct stat existing {};
        mode_t mode = 0644;
        if (stat(file.c_str(), &existing) == 0)
            mode = existing.st_mode & 07777;
        fchmod(fd, mode);
        failure = WriteAll(fd, bytes);
        if (failure == 0 && fsync(fd) != 0)
            failure = errno;
        if (close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure == 0 && rename(temp.c_str(), file.c_str()) != 0)
            failure = errno;
        if (failure != 0)
            unlink(temp.c_str());
        else
            fsync(folderFd); // the rename itself reaches the disk
    }
    close(folderFd);
#else
    std::error_code ec;
    std::random_device seed;
    std::filesystem::path temp =
        folder / ("." + file.filename().string() + "." + std::to_string(seed()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            failure = EIO;
    }
    if (failure == 0) {
        std::filesystem::rename(temp, file, ec);
        failure = ec.value();
    }
    if (failure != 0)
        std::filesystem::remove(temp, ec);
#endif
    if (failure != 0 && error != nullptr)
        *error = failure;
    return failure == 0;
}

} // namespace murivo
