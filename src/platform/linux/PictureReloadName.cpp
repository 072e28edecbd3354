#include "platform/linux/PictureReloadName.h"

#include <sys/stat.h>

namespace murivo {

bool PictureReloadName::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::string PictureReloadName::OtherSpelling(const std::string& fullPath) {
    const size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos)
        return fullPath;
    return fullPath.substr(0, slash + 1) + "/" + fullPath.substr(slash + 1);
}

std::string PictureReloadName::For(const std::string& fullPath) {
    struct stat info {};
    if (stat(fullPath.c_str(), &info) != 0) {
        m_lastPath.clear();
        return fullPath;
    }
    const Stamp stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    if (fullPath != m_lastPath) {
        m_lastWasOther = false;
    } else if (!(stamp == m_lastStamp)) {
        m_lastWasOther = !m_lastWasOther;
    }
    m_lastPath = fullPath;
    m_lastStamp = stamp;
    return m_lastWasOther ? OtherSpelling(fullPath) : fullPath;
}

} // namespace murivo
