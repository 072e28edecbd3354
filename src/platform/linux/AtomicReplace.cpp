#include "settings/AtomicFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace murivo {

namespace {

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

} // namespace

namespace detail {

// A temporary file from mkstemp in the same folder, with the old file's permissions, written,
// fsynced and renamed over the file; then the folder fsynced.
int ReplaceFileContents(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& bytes) {
    int failure = 0;
    const std::string name = file.filename().string();
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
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
    return failure;
}

} // namespace detail

} // namespace murivo
