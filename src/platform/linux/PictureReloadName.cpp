#include "platform/linux/PictureReloadName.h"

#include <sys/stat.h>

namespace murivo {

bool FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool FileStamp::Of(const std::string& path, FileStamp& stamp) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    stamp = {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    return true;
}

std::string PictureReloadName::OtherSpelling(const std::string& fullPath) {
    const size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos)
        return fullPath;
    return fullPath.substr(0, slash + 1) + "/" + fullPath.substr(slash + 1);
}

std::string PictureReloadName::NameFor(const std::string& fullPath, const HeldName& held) {
    FileStamp stamp;
    m_seenPath.clear();
    if (!FileStamp::Of(fullPath, stamp))
        return fullPath;
    m_seenPath = fullPath;
    m_seenStamp = stamp;
    const bool applied = fullPath == m_lastPath;
    if (applied && stamp == m_lastStamp)
        return m_lastName;
    const std::string other = OtherSpelling(fullPath);
    const std::string holds = held ? held() : std::string();
    if (holds == fullPath)
        return other;
    if (!holds.empty())
        return fullPath; // the other spelling, or another picture: the plain path is new to it
    if (!applied)
        return fullPath;
    return m_lastName == fullPath ? other : fullPath;
}

void PictureReloadName::Applied(const std::string& fullPath, const std::string& name) {
    if (fullPath != m_seenPath) {
        m_lastPath.clear();
        return;
    }
    m_lastStamp = m_seenStamp;
    m_lastPath = fullPath;
    m_lastName = name;
}

} // namespace murivo
