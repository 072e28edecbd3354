#include "app/RotationListing.h"

#include <filesystem>
#include <string>

#include "app/FolderFeed.h"
#include "rotation/WallPaper.h"
#include "settings/DataStore.h"

namespace {

// Collects lines and writes them in large blocks.
class LineWriter {
public:
    explicit LineWriter(std::FILE* out) : m_out(out) {}
    void Line(CWallPaper::NativeView path) {
#ifdef _WIN32
        // The list is UTF-16 there; the output is UTF-8 as on every other platform.
        const std::u8string entry = std::filesystem::path(path).u8string();
        m_buffer.append(reinterpret_cast<const char*>(entry.data()), entry.size());
#else
        m_buffer.append(path);
#endif
        m_buffer += '\n';
        if (m_buffer.size() > (1 << 16))
            Flush();
    }
    bool Finish() {
        Flush();
        return std::fflush(m_out) == 0 && !std::ferror(m_out);
    }

private:
    void Flush() {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
    }
    std::FILE* m_out;
    std::string m_buffer;
};

} // namespace

int PrintRotationList(std::FILE* out) {
    CDataStore store;
    store.Load();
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
