#include "platform/PictureFolderScan.h"

#include <set>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace murivo {

namespace {

using NativePath = fs::path::string_type;
using NativeView = IPictureScanSink::NativeView;

// MAX_PATH: the longest folder path the scan enters, counting the four characters of the search
// pattern the directory listing appends and its terminator.
constexpr size_t kMaxPatternLength = 260;

// The portable scan: the same order and rules through std::filesystem.
void Scan(const fs::path& folder, std::set<fs::path>& entered, IPictureScanSink& out) {
    if (folder.native().size() + 5 > kMaxPatternLength)
        return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end && !out.Stopped();) {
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
            if (out.IsPictureName(slash == view.npos ? view : view.substr(slash + 1)))
                out.Add(native);
        }
        it.increment(ec);
        if (ec)
            break; // a listing that fails partway ends after the entry in hand
    }
}

} // namespace

void ScanPictureFolders(const fs::path& root, IPictureScanSink& out) {
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    if (ec)
        return;
    std::set<fs::path> entered{canonical};
    Scan(root, entered, out);
}

bool IsRegularFile(const fs::path& file, bool& found) {
    std::error_code error;
    found = fs::exists(file, error);
    return found && fs::is_regular_file(file, error);
}

std::string PathForTerminal(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace murivo
