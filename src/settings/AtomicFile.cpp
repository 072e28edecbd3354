#include "settings/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
#ifndef _WIN32
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    struct stat existing {};
    mode_t mode = 0644;
    if (stat(file.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    fchmod(fd, mode);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<size_t>(n);
    }
    bool ok = written == bytes.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    std::filesystem::path temp(pattern);
#else
    std::random_device seed;
    std::filesystem::path temp =
        folder / ("." + file.filename().string() + "." + std::to_string(seed()) + ".tmp");
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        ok = static_cast<bool>(out);
    }
#endif
    if (ok) {
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(temp, ec);
    return ok;
}
