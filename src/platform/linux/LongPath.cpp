#include "platform/linux/LongPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace murivo {

namespace {

// Opens the folders of `path` until what is left fits in one call: the folder's descriptor
// (AT_FDCWD when the path fits as it is, -1 with errno set when a folder cannot be opened), and
// `rest` relative to it.
int FolderOf(const std::string& path, std::string& rest) {
    rest = path;
    int folder = AT_FDCWD;
    while (rest.size() >= PATH_MAX) {
        std::size_t cut = rest.rfind('/', PATH_MAX - 1);
        if (cut == std::string::npos) {
            errno = ENAMETOOLONG; // one name longer than a path may be
            break;
        }
        const std::string step = cut == 0 ? std::string("/") : rest.substr(0, cut);
        const int next = openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int failure = errno;
        if (folder != AT_FDCWD)
            close(folder);
        if (next < 0) {
            errno = failure;
            return -1;
        }
        folder = next;
        rest.erase(0, cut + 1);
    }
    if (rest.size() >= PATH_MAX) {
        if (folder != AT_FDCWD)
            close(folder);
        return -1;
    }
    return folder;
}

} // namespace

int OpenAnyLength(const std::string& path, int flags) {
    std::string rest;
    const int folder = FolderOf(path, rest);
    if (folder == -1)
        return -1;
    const int fd = openat(folder, rest.c_str(), flags, 0);
    const int failure = errno;
    if (folder != AT_FDCWD)
        close(folder);
    errno = failure;
    return fd;
}

bool StatAnyLength(const std::string& path, struct stat& info) {
    std::string rest;
    const int folder = FolderOf(path, rest);
    if (folder == -1)
        return false;
    const bool found = fstatat(folder, rest.c_str(), &info, 0) == 0;
    const int failure = errno;
    if (folder != AT_FDCWD)
        close(folder);
    errno = failure;
    return found;
}

} // namespace murivo
