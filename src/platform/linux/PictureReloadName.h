#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <time.h>

namespace murivo {

// What tells new contents under the same name: the file's device, inode, size and modification
// time (an editor writing in place changes the size or time, a rename the inode).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& other) const;
    // False when `path` cannot be looked at.
    static bool Of(const std::string& path, FileStamp& stamp);
};

// The name under which a desktop gets a picture. Desktops ignore a name they already show, so
// new contents written under that name would never appear, and blanking the setting first
// makes the screen flash. Instead, the picture goes out under the spelling of its path that the
// desktop does not hold, whenever the desktop may hold old contents: when the file changed since
// this process applied it (another inode, size or modification time), and at the first set of a
// path the desktop already holds (it may have changed while we were not running). The other
// spelling has an extra slash before the file name, the same file to the kernel, so it stays
// valid after a restart and needs no file of its own.
class PictureReloadName {
public:
    // What the desktop holds now, as a path ("" when it cannot tell).
    using HeldName = std::function<std::string()>;

    // The name to give the desktop for `fullPath` (an absolute path to a regular file). The
    // file's stamp is noted now, before the desktop reads the file. `held` is asked only when
    // the desktop may hold old contents; without an answer the spellings alternate with each
    // change this process saw.
    std::string NameFor(const std::string& fullPath, const HeldName& held = {});
    // Records that the desktop took `name` for `fullPath`; only what it took counts, so a
    // failed set is retried under the same name. The stamp kept is the one NameFor saw: a file
    // rewritten while the desktop was reading it counts as changed at the next set.
    void Applied(const std::string& fullPath, const std::string& name);

    // "/a/b.jpg" -> "/a//b.jpg".
    static std::string OtherSpelling(const std::string& fullPath);

private:
    std::string m_lastPath;
    std::string m_lastName;
    FileStamp m_lastStamp;
    std::string m_seenPath;
    FileStamp m_seenStamp;
};

} // namespace murivo
