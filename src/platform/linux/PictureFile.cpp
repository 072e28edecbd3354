// GLib first: its headers use the word `signals`, which Qt may define as a keyword.
#include <glib.h>
#undef signals

#include "platform/linux/PictureFile.h"

#include "platform/linux/LongPath.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace murivo {

int OpenPictureFile(const std::filesystem::path& picture, std::string& why) {
    struct stat info {};
    if (!StatAnyLength(picture.native(), info)) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    const int fd = OpenAnyLength(picture.native(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}

std::string ReadablePicturePath(const std::filesystem::path& picture, std::string& why) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(picture, error);
    if (error || full.empty()) {
        why = "cannot make a full path of it";
        return {};
    }
    const int fd = OpenPictureFile(full, why);
    if (fd < 0)
        return {};
    close(fd);
    return full.native();
}

std::string UsablePicturePath(const std::filesystem::path& picture, const QLoggingCategory& log) {
    std::string why;
    std::string path = ReadablePicturePath(picture, why);
    if (path.empty())
        qCWarning(log) << "cannot use" << picture.c_str() << ":" << why.c_str();
    return path;
}

std::string PictureFileUrl(const std::string& fullPath) {
    // Percent-encodes blanks, '#', quotes, non-ASCII and bytes that are not UTF-8.
    std::unique_ptr<gchar, decltype(&g_free)> uri(
        g_filename_to_uri(fullPath.c_str(), nullptr, nullptr), &g_free);
    return uri ? std::string(uri.get()) : std::string();
}

} // namespace murivo
