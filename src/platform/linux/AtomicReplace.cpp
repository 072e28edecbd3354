#include "settings/AtomicFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace murivo {

namespace {

// The temporary names mkstemp gives for `name`: "." + name + "." + six characters.
bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
    return entry.size() == name.size() + 8 && entry[0] == '.' &&
           entry.substr(1, name.size()) == name && entry[name.size() + 1] == '.';
}

// Removes one temporary file when it is abandoned: a writer holds a lock on its temporary file
// from the moment it exists until it is renamed or removed, so a file whose lock can be taken
// has no writer any more. Only a regular file of this user, never through a link, and only while
// its name still leads to the file that was locked.
void RemoveIfAbandoned(int folder, const char* entry) {
    const int fd = openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat locked {};
    struct stat named {};
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino)
        unlinkat(folder, entry, 0);
    close(fd);
}

// Removes the temporary files of `name` that interrupted writes left in the folder.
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
        if (IsTemporaryNameOf(entry->d_name, name))
            RemoveIfAbandoned(folder, entry->d_name);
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

// A new temporary file beside the file, locked (see RemoveIfAbandoned); -1 with errno set. A
// file that another save removed before the lock was taken (it looked abandoned) is made again.
int LockedTemporaryFile(const std::filesystem::path& folder, const std::string& name,
                        std::string& temp) {
    for (;;) {
        temp = (folder / ("." + name + ".XXXXXX")).string();
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat info {};
        int locked;
        do {
            locked = flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0 || fstat(fd, &info) != 0) {
            const int failure = errno;
            unlink(temp.c_str());
            close(fd);
            errno = failure;
            return -1;
        }
        if (info.st_nlink > 0)
            return fd;
        close(fd);
    }
}

} // namespace

namespace detail {

// A locked temporary file from mkstemp in the same folder, with the old file's permissions,
// written, fsynced and renamed over the file, and only then closed; then the folder fsynced.
int ReplaceFileContents(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& bytes) {
    int failure = 0;
    const std::string name = file.filename().string();
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    RemoveLeftovers(folderFd, name);
    std::string temp;
    const int fd = LockedTemporaryFile(folder, name, temp);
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
        if (failure == 0 && rename(temp.c_str(), file.c_str()) != 0)
            failure = errno;
        if (failure != 0)
            unlink(temp.c_str());
        // Closing releases the lock: the name is the file's by now, or gone.
        if (close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure == 0)
            fsync(folderFd); // the rename itself reaches the disk
    }
    close(folderFd);
    return failure;
}

} // namespace detail

} // namespace murivo
