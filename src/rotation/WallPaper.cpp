#include "rotation/WallPaper.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/IWallpaperSetter.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

murivo::IWallpaperSetter* g_setter = nullptr;

// The longest folder path the scan enters: the platform's own path limit, counting the four
// characters of the search pattern the directory listing appends and its terminator.
#ifdef _WIN32
constexpr size_t kMaxPatternLength = 260;
#else
constexpr size_t kMaxPatternLength = 4096;
#endif

// The rand()-based draws stay for lists the platform's rand() could always complete.
constexpr size_t kRandDrawLimit = 32768;

template <typename Char> Char Lower(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char> bool HasPictureExtension(std::basic_string_view<Char> name) {
    size_t dot = name.rfind(Char('.'));
    if (dot == std::basic_string_view<Char>::npos || dot == 0 || name.size() - dot != 4)
        return false;
    Char e[3] = {Lower(name[dot + 1]), Lower(name[dot + 2]), Lower(name[dot + 3])};
    return (e[0] == 'j' && e[1] == 'p' && e[2] == 'g') ||
           (e[0] == 'b' && e[1] == 'm' && e[2] == 'p');
}

using NativePath = CWallPaper::NativePath;
using NativeView = CWallPaper::NativeView;

// Where the scan puts each path it finds.
struct PathSink {
    virtual void Add(NativeView path) = 0;

protected:
    ~PathSink() = default;
};

// Appends found paths to the list's buffer and index.
struct ListSink final : PathSink {
    ListSink(NativePath& pathBuffer, std::vector<std::uint64_t>& entries)
        : paths(pathBuffer), files(entries) {}
    void Add(NativeView path) override {
        // The scan never enters a folder past the path limit, so a path fits in 16 bits.
        files.push_back((static_cast<std::uint64_t>(paths.size()) << 16) | path.size());
        paths.append(path);
    }
    NativePath& paths;
    std::vector<std::uint64_t>& files;
};

struct VisitorSink final : PathSink {
    explicit VisitorSink(const std::function<void(NativeView)>& visitor) : visit(visitor) {}
    void Add(NativeView path) override { visit(path); }
    const std::function<void(NativeView)>& visit;
};

#ifndef _WIN32
using FolderId = std::pair<dev_t, ino_t>;

// Scans one folder, depth first, in the directory's own order. `entered` holds the identities of
// the folders this scan has entered, so no folder is entered twice: a link back to an ancestor
// ends there, and folders that links reach by many paths are listed once, by the first path.
// Straight on the POSIX calls: the file type comes with each entry, so a file costs no stat.
// Only regular files (or links to them) are pictures: a pipe or a device named x.jpg is not.
void Scan(std::string& folder, std::set<FolderId>& entered, PathSink& out) {
    if (folder.size() + 5 > kMaxPatternLength)
        return;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const size_t base = folder.size();
    folder += '/';
    errno = 0;
    while (dirent* entry = readdir(dir)) {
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
        } else if (isFile && HasPictureExtension(std::string_view(name))) {
            out.Add(folder);
        }
        errno = 0;
    }
    // A listing that fails partway (errno set) ends after the entry in hand, as the loop did.
    closedir(dir);
    folder.resize(base);
}

void ScanRoot(const fs::path& root, PathSink& out) {
    struct stat info {};
    if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::set<FolderId> entered{{info.st_dev, info.st_ino}};
    std::string folder = root.native();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back(); // "pics/" and "pics" list the same paths
    Scan(folder, entered, out);
}
#else
// The portable scan: the same order and rules through std::filesystem.
void Scan(const fs::path& folder, std::set<fs::path>& entered, PathSink& out) {
    if (folder.native().size() + 5 > kMaxPatternLength)
        return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end;) {
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (entry.is_directory(typeError)) {
            fs::path canonical = fs::canonical(entry.path(), typeError);
            if (typeError.value() == 0 && entered.insert(std::move(canonical)).second)
                Scan(entry.path(), entered, out);
        } else if (entry.is_regular_file(typeError)) {
            const NativePath& native = entry.path().native();
            NativeView view(native);
            size_t slash = view.find_last_of(L"\\/");
            if (HasPictureExtension(slash == view.npos ? view : view.substr(slash + 1)))
                out.Add(native);
        }
        it.increment(ec);
        if (ec)
            break; // a listing that fails partway ends after the entry in hand
    }
}

void ScanRoot(const fs::path& root, PathSink& out) {
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    if (ec)
        return;
    std::set<fs::path> entered{canonical};
    Scan(root, entered, out);
}
#endif

} // namespace

bool CWallPaper::IsPictureName(const fs::path& name) {
    const auto& native = name.native();
    return HasPictureExtension(std::basic_string_view<fs::path::value_type>(native));
}

void CWallPaper::ForEachPicture(const fs::path& folder,
                                const std::function<void(NativeView)>& visit) {
    VisitorSink sink(visit);
    ScanRoot(folder, sink);
}

bool CWallPaper::AddFolder(const fs::path& folder) {
    ListSink sink(m_paths, m_files);
    ScanRoot(folder, sink);
    m_nCurrent = 0;
    return true;
}

bool CWallPaper::NextWallPaper(AfterStep after) {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (++m_nCurrent >= n)
        m_nCurrent = 0;
    ApplyWallPaper(fs::path(At(static_cast<size_t>(m_nCurrent))));
    if (after == AfterStep::PrefetchNext)
        PrefetchNext();
    return true;
}

bool CWallPaper::PrevWallPaper() {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (--m_nCurrent < 0)
        m_nCurrent = n - 1;
    ApplyWallPaper(fs::path(At(static_cast<size_t>(m_nCurrent))));
    PrefetchNext();
    return true;
}

bool CWallPaper::Shuffle() {
    if (m_files.empty())
        return false;
    std::time_t now = std::time(nullptr);
    if (m_files.size() <= kRandDrawLimit)
        ShuffleWithRand(static_cast<unsigned int>(now));
    else
        ShuffleFisherYates(static_cast<unsigned long long>(now));
    return true;
}

void CWallPaper::ShuffleWithRand(unsigned int seed) {
    size_t n = m_files.size();
    std::srand(seed);
    std::vector<bool> used(n, false);
    std::vector<std::uint64_t> result;
    result.reserve(n);
    while (result.size() < n) {
        size_t c = static_cast<unsigned int>(std::rand()) % n;
        if (used[c])
            continue;
        used[c] = true;
        result.push_back(m_files[c]);
    }
    m_files = std::move(result);
}

void CWallPaper::ShuffleFisherYates(unsigned long long seed) {
    // SplitMix64: a 64-bit generator fast enough that the shuffle is bound by memory. Taking the
    // draw modulo i + 1 biases it by less than 2^-40 for any list that fits in memory.
    std::uint64_t state = seed;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (size_t i = m_files.size() - 1; i > 0; --i) {
        auto j = static_cast<size_t>(next() % (i + 1));
        std::swap(m_files[i], m_files[j]);
    }
}

CWallPaper::NativeView CWallPaper::At(size_t i) const {
    std::uint64_t entry = m_files[i];
    return NativeView(m_paths).substr(static_cast<size_t>(entry >> 16), entry & 0xFFFF);
}

std::vector<fs::path> CWallPaper::Files() const {
    std::vector<fs::path> files;
    files.reserve(m_files.size());
    for (size_t i = 0; i < m_files.size(); ++i)
        files.emplace_back(NativePath(At(i)));
    return files;
}

void CWallPaper::Clear() {
    m_paths.clear();
    m_files.clear();
    m_nCurrent = 0;
}

bool CWallPaper::ApplyWallPaper(const fs::path& picture) {
    // Whatever the desktop, only a regular file (or a link to one) is handed on: opening a pipe
    // or a device named x.jpg could block for ever. The next change goes on with the next one.
    if (g_setter == nullptr)
        return false;
#ifndef _WIN32
    struct stat info {};
    const bool found = stat(picture.c_str(), &info) == 0;
    const bool regular = found && S_ISREG(info.st_mode);
    const std::string name = picture.native();
#else
    std::error_code error;
    const bool found = fs::exists(picture, error);
    const bool regular = found && fs::is_regular_file(picture, error);
    const std::u8string utf8 = picture.u8string();
    const std::string name(utf8.begin(), utf8.end());
#endif
    if (!regular) {
        std::cerr << "murivo: skipping " << name << ": "
                  << (found ? "not a regular file" : "not found") << "\n";
        return false;
    }
    return g_setter->Apply(picture);
}

void CWallPaper::PrefetchNext() const {
    if (g_setter == nullptr || m_files.empty())
        return;
    size_t next = static_cast<size_t>(m_nCurrent) + 1;
    g_setter->Prefetch(fs::path(At(next < m_files.size() ? next : 0)));
}

void CWallPaper::SetWallpaperSetter(murivo::IWallpaperSetter* setter) {
    g_setter = setter;
}
