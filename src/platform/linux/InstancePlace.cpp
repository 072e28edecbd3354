// Where the programs of one settings file meet: a folder that no other user can make first,
// replace or enter, so that nobody else can take the single program's place or listen in.
#include "platform/InstanceChannel.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace murivo {
namespace {

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool IsOursOrRoot(const struct stat& info) {
    return info.st_uid == getuid() || info.st_uid == 0;
}

// Why another user could make, move or replace `folder` (an absolute path without links), or
// enter it; empty when nobody can. Each folder above it must be root's or this user's, and let
// nobody else write in it, unless it is sticky (as /tmp) and its entry on the way is not theirs.
std::string WhyNotPrivate(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return folder + " is not a private folder of this user";
    std::string child = folder;
    struct stat childInfo = info;
    while (child.size() > 1) {
        const std::size_t slash = child.find_last_of('/');
        const std::string parent = slash == 0 ? std::string("/") : child.substr(0, slash);
        struct stat parentInfo {};
        if (lstat(parent.c_str(), &parentInfo) != 0)
            return parent + ": " + std::strerror(errno);
        if (!IsOursOrRoot(parentInfo))
            return parent + " belongs to another user";
        const bool othersWrite = (parentInfo.st_mode & 022) != 0;
        const bool sticky = (parentInfo.st_mode & S_ISVTX) != 0;
        if (othersWrite && (!sticky || child == folder || !IsOursOrRoot(childInfo)))
            return parent + " can be changed by other users";
        child = parent;
        childInfo = parentInfo;
    }
    return {};
}

// `base`/`name`, made when missing, when nobody else can reach it and a socket's path there
// fits; else empty, with `why` set.
std::string PrivateFolderIn(const std::string& base, const char* name, std::string& why) {
    char resolved[PATH_MAX];
    if (base.front() != '/' || realpath(base.c_str(), resolved) == nullptr) {
        why = base + " is not a folder";
        return {};
    }
    std::string folder = resolved;
    folder += folder.back() == '/' ? name : std::string("/") + name;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return {};
    }
    why = WhyNotPrivate(folder);
    // Room for "/", a 16-digit name, a host name's hash and ".socket".
    constexpr std::size_t kLongestName = 1 + 16 + 17 + 7;
    if (why.empty() && folder.size() + kLongestName >= sizeof(sockaddr_un::sun_path))
        why = folder + " is too long a path for a socket";
    return why.empty() ? folder : std::string();
}

// The user's cache folder with a folder of the program's own in it; empty when there is none.
std::string OwnCacheFolder() {
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty() || cache.front() != '/') {
        std::string home = Env("HOME");
        if (home.empty() || home.front() != '/') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
        }
        if (home.empty() || home.front() != '/')
            return {};
        cache = home + "/.cache";
    }
    mkdir(cache.c_str(), 0700);
    cache += "/murivo";
    mkdir(cache.c_str(), 0700);
    return cache;
}

// The runtime folder, else a folder in the user's cache folder: a user's own folder, which no
// other user can make first. `note` says why the second is used.
std::string MeetingFolder(std::string& note, std::string& error) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    std::string runtimeWhy = "XDG_RUNTIME_DIR is unset";
    if (!runtime.empty()) {
        std::string folder = PrivateFolderIn(runtime, "murivo", runtimeWhy);
        if (!folder.empty())
            return folder;
        runtimeWhy = "XDG_RUNTIME_DIR is not usable (" + runtimeWhy + ")";
    }
    std::string cacheWhy = "this user has no home folder";
    const std::string cache = OwnCacheFolder();
    const std::string folder =
        cache.empty() ? std::string() : PrivateFolderIn(cache, "instances", cacheWhy);
    if (folder.empty()) {
        error = "no private folder to meet other starts in: " + runtimeWhy + ", and " + cacheWhy;
        return {};
    }
    note = runtimeWhy + "; the programs of this settings file meet in " + folder;
    return folder;
}

std::string HexName(std::uint64_t value) {
    char name[24];
    std::snprintf(name, sizeof(name), "%016llx", static_cast<unsigned long long>(value));
    return name;
}

} // namespace

bool InstanceAddressFor(const std::filesystem::path& iniFile, InstanceAddress& address,
                        std::string& error) {
    std::string note;
    const std::string folder = MeetingFolder(note, error);
    if (folder.empty())
        return false;
    std::error_code ignored;
    std::filesystem::path file =
        std::filesystem::weakly_canonical(std::filesystem::absolute(iniFile, ignored), ignored);
    if (file.empty())
        file = iniFile;
    std::string name = HexName(Fnv1a(file.native()));
    if (!note.empty()) {
        // A home folder may be shared by several machines, each with programs of its own.
        char host[HOST_NAME_MAX + 1] = {};
        gethostname(host, sizeof(host) - 1);
        name += "-" + HexName(Fnv1a(host));
    }
    address.socket = std::filesystem::path(folder) / (name + ".socket");
    address.lock = std::filesystem::path(folder) / (name + ".lock");
    address.note = note;
    return true;
}

} // namespace murivo
