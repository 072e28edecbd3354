#include "rotation/WallPaper.h"

#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/IWallpaperSetter.h"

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

// Scans one folder, depth first. `ancestors` holds the canonical paths of the folders on the
// current descent path, so a link back to one of them is not followed again.
void Scan(const fs::path& folder, std::vector<fs::path>& ancestors, std::vector<fs::path>& out) {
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
            fs::path canonical;
            if (entry.is_symlink(typeError)) {
                canonical = fs::canonical(entry.path(), typeError);
                bool loops = typeError.value() != 0;
                for (const fs::path& ancestor : ancestors)
                    loops = loops || ancestor == canonical;
                if (loops) {
                    it.increment(ec);
                    if (ec)
                        break;
                    continue;
                }
            } else {
                canonical = ancestors.back() / entry.path().filename();
            }
            ancestors.push_back(std::move(canonical));
            Scan(entry.path(), ancestors, out);
            ancestors.pop_back();
        } else {
            const auto& native = entry.path().native();
            std::basic_string_view<fs::path::value_type> view(native);
            size_t slash = view.find_last_of(fs::path::preferred_separator);
            if (HasPictureExtension(slash == view.npos ? view : view.substr(slash + 1)))
                out.push_back(entry.path());
        }
        it.increment(ec);
        if (ec)
            break; // a listing that fails partway ends after the entry in hand
    }
}

} // namespace

bool CWallPaper::IsPictureName(const fs::path& name) {
    const auto& native = name.native();
    return HasPictureExtension(std::basic_string_view<fs::path::value_type>(native));
}

bool CWallPaper::AddFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (!ec) {
        std::vector<fs::path> ancestors{root};
        Scan(folder, ancestors, m_files);
    }
    m_nCurrent = 0;
    return true;
}

bool CWallPaper::NextWallPaper() {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (++m_nCurrent >= n)
        m_nCurrent = 0;
    ApplyWallPaper(m_files[static_cast<size_t>(m_nCurrent)]);
    return true;
}

bool CWallPaper::PrevWallPaper() {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (--m_nCurrent < 0)
        m_nCurrent = n - 1;
    ApplyWallPaper(m_files[static_cast<size_t>(m_nCurrent)]);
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
    std::vector<fs::path> result;
    result.reserve(n);
    while (result.size() < n) {
        size_t c = static_cast<unsigned int>(std::rand()) % n;
        if (used[c])
            continue;
        used[c] = true;
        result.push_back(std::move(m_files[c]));
    }
    m_files = std::move(result);
}

void CWallPaper::ShuffleFisherYates(unsigned long long seed) {
    std::mt19937_64 generator(seed);
    for (size_t i = m_files.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(m_files[i], m_files[pick(generator)]);
    }
}

void CWallPaper::Clear() {
    m_files.clear();
    m_nCurrent = 0;
}

bool CWallPaper::ApplyWallPaper(const fs::path& picture) {
    return g_setter != nullptr && g_setter->Apply(picture);
}

void CWallPaper::SetWallpaperSetter(murivo::IWallpaperSetter* setter) {
    g_setter = setter;
}
