#include "start/RotationListing.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "core/FolderFeed.h"
#include "platform/ProcessText.h"
#include "rotation/WallPaper.h"
#include "settings/DataStore.h"
#include "settings/IniLocation.h"
#include "settings/PlatformSettings.h"

namespace murivo {

namespace {

// A path of the list, as UTF-8: the bytes as they are where paths are narrow, converted from
// UTF-16 where they are wide (Windows).
[[maybe_unused]] void AppendUtf8(std::string& out, std::string_view path) {
    out.append(path);
}

[[maybe_unused]] void AppendUtf8(std::string& out, std::wstring_view path) {
    const std::u8string entry = std::filesystem::path(path).u8string();
    out.append(reinterpret_cast<const char*>(entry.data()), entry.size());
}

// Collects lines and writes them in large blocks.
class LineWriter {
public:
    explicit LineWriter(std::FILE* out) : m_out(out) {}
    void Line(CWallPaper::NativeView path) {
        AppendUtf8(m_buffer, path);
        m_buffer += '\n';
        if (m_buffer.size() > (1 << 16))
            Flush();
    }
    bool Finish() {
        Flush();
        return std::fflush(m_out) == 0 && !std::ferror(m_out) && !m_failed;
    }

private:
    void Flush() {
        m_failed = !WriteText(m_out, m_buffer) || m_failed;
        m_buffer.clear();
    }
    std::FILE* m_out;
    std::string m_buffer;
    bool m_failed = false;
};

} // namespace

int PrintRotationList(std::FILE* out) {
    CDataStore store;
    store.Load();
    CWallPaper::SetPictureExtensions(PlatformSettings::Load(ResolveIniPath()).extensions);
    LineWriter writer(out);
    if (!store.m_bRandom) {
        // In found order the list need not be kept: each path goes out as the scan finds it, so
        // memory stays the same however many pictures there are.
        std::string folder;
        for (int i = 0; i < store.m_nFolderCount; ++i) {
            if (store.GetFolder(i, folder))
                CWallPaper::ForEachPicture(
                    FolderPath(folder),
                    [&writer](CWallPaper::NativeView path) { writer.Line(path); });
        }
        return writer.Finish() ? 0 : 1;
    }
    CWallPaper list;
    FeedFolders(store, list);
    list.Shuffle();
    for (size_t i = 0; i < list.Count(); ++i)
        writer.Line(list.At(i));
    return writer.Finish() ? 0 : 1;
}

} // namespace murivo
