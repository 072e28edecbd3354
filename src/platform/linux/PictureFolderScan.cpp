#include "platform/PictureFolderScan.h"

#include "platform/linux/LongPath.h"

#include <cerrno>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;

namespace murivo {

namespace {

// PATH_MAX: the longest folder path the scan enters, with the search pattern and terminator.
constexpr size_t kMaxPatternLength = 4096;

using FolderId = std::pair<dev_t, ino_t>;

// Scans one folder, depth first, in the directory's own order. `entered` holds the identities of
// the folders this scan has entered, so no folder is entered twice: a link back to an ancestor
// ends there, and folders that links reach by many paths are listed once, by the first path.
// Straight on the POSIX calls: the file type comes with each entry, so a file costs no stat.
// Only regular files (or links to them) are pictures: a pipe or a device named x.jpg is not.
void Scan(std::string& folder, std::set<FolderId>& entered, IPictureScanSink& out) {
    if (folder.size() + 5 > kMaxPatternLength)
        return;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const size_t base = folder.size();
    folder += '/';
    errno = 0;
    while (!out.Stopped()) {
        dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        folder.resize(base + 1);
        folder += name;
        bool isDir = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        struct stat info {};
        bool haveInfo = false;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            haveInfo = stat(folder.c_str(), &info) == 0;
            isDir = haveInfo && S_ISDIR(info.st_mode);
            isFile = haveInfo && S_ISREG(info.st_mode);
        }
        if (isDir) {
            if (!haveInfo && stat(folder.c_str(), &info) != 0)
                continue;
            if (entered.insert(FolderId{info.st_dev, info.st_ino}).second)
                Scan(folder, entered, out);
        } else if (isFile && out.IsPictureName(std::string_view(name))) {
            out.Add(folder);
        }
        errno = 0;
    }
    // A listing that fails partway (errno set) ends after the entry in hand, as the loop did.
    closedir(dir);
    folder.resize(base);
}

} // namespace

void ScanPictureFolders(const fs::path& root, IPictureScanSink& out) {
    struct stat info {};
    if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::set<FolderId> entered{{info.st_dev, info.st_ino}};
    std::string folder = root.native();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back(); // "pics/" and "pics" list the same paths
    Scan(folder, entered, out);
}

bool IsRegularFile(const fs::path& file, bool& found) {
    struct stat info {};
    // The scan lists files in folders up to the path limit: their own paths may be longer.
    found = StatAnyLength(file.native(), info);
    return found && S_ISREG(info.st_mode);
}

std::string PathForTerminal(const fs::path& path) {
    return path.native();
}

} // namespace murivo
