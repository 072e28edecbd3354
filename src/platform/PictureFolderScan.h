#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace murivo {

// What a scan asks and finds: whether a file name is a picture's, and each picture's path.
class IPictureScanSink {
public:
    using NativeView = std::basic_string_view<std::filesystem::path::value_type>;

    virtual bool IsPictureName(NativeView fileName) const = 0;
    virtual void Add(NativeView path) = 0;
    // Asked before each entry: true ends the scan there, so that a scan on another thread can be
    // called off.
    virtual bool Stopped() const = 0;

protected:
    ~IPictureScanSink() = default;
};

// Scans `root` depth first, in each directory's own order. Each real folder is entered once, so a
// link back to an ancestor ends there, and folders that links reach by many paths are listed once,
// by the first path. Only regular files (or links to them) are pictures: a pipe or a device named
// x.jpg is not. No folder whose path, with the four characters of a search pattern and its
// terminator, passes the system's path limit (MAX_PATH, PATH_MAX) is entered. One per system:
// platform/linux/PictureFolderScan.cpp on readdir, platform/windows/ on std::filesystem.
void ScanPictureFolders(const std::filesystem::path& root, IPictureScanSink& sink);

// Whether `file` is a regular file or a link to one; `found` tells whether it is there at all.
bool IsRegularFile(const std::filesystem::path& file, bool& found);

// The path as a message on the terminal shows it: its bytes on Linux, UTF-8 on Windows.
std::string PathForTerminal(const std::filesystem::path& path);

} // namespace murivo
