#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace murivo {
class IWallpaperSetter;
class PictureShapes;

// What a scan on another thread shares with the thread that waits for it.
struct ScanControl {
    std::atomic<bool> stop{false};     // set to call the scan off; it ends at the next entry
    std::atomic<std::size_t> found{0}; // how many pictures the list holds so far
};
} // namespace murivo

// The rotation list: full picture paths in the order they were found, and the position of the
// picture applied last. Paths are kept in the file system's native form.
class CWallPaper {
public:
    // A path in the file system's own encoding: bytes on Linux, UTF-16 on Windows.
    using NativePath = std::filesystem::path::string_type;
    using NativeView = std::basic_string_view<std::filesystem::path::value_type>;

    CWallPaper();
    CWallPaper(const CWallPaper&) = delete;
    CWallPaper& operator=(const CWallPaper&) = delete;
    virtual ~CWallPaper();

    // Appends every .jpg and .bmp below the folder, depth first in the directory's own order,
    // then sets the position to 0. Always true.
    bool AddFolder(const std::filesystem::path& folder);
    // The same, telling `control` of each picture found and ending early once it is stopped.
    bool AddFolder(const std::filesystem::path& folder, murivo::ScanControl& control);
    // Hands each picture AddFolder would append to `visit`, in the same order, keeping none.
    static void ForEachPicture(const std::filesystem::path& folder,
                               const std::function<void(NativeView)>& visit);
    // What a step does once its picture is applied.
    enum class AfterStep { kPrefetchNext, kNothing };
    // Each step applies the picture after (Next) or before (Prev) the current one, wrapping, and
    // then names the one after the new position as next (PrefetchNext). A step after which no
    // other is due passes Nothing, so that no picture is prepared for nothing.
    bool NextWallPaper(AfterStep after = AfterStep::kPrefetchNext);
    bool PrevWallPaper();
    // Reorders the list, seeded by the clock's second; false for an empty list.
    bool Shuffle();
    // The same from the given seed: lists of up to kRandDrawLimit entries by rand() draws, longer
    // ones by Fisher-Yates (rotation/ListShuffle.h).
    bool Shuffle(std::uint64_t seed);
    // Forgets every entry and resets the position.
    void Clear();
    // Exchanges entries and positions with `other`: a list scanned elsewhere takes this one's
    // place at once.
    void Swap(CWallPaper& other) noexcept;

    static bool ApplyWallPaper(const std::filesystem::path& picture);
    // Tells the setter which picture the next NextWallPaper applies, so that it can make it
    // ready beforehand.
    void PrefetchNext() const;
    // The setter ApplyWallPaper goes through; null makes every apply fail. Not owned.
    static void SetWallpaperSetter(murivo::IWallpaperSetter* setter);
    // With it on, a step gives every monitor the setter names its own picture: the monitors in
    // their order take the next pictures, so N monitors move the list by N; an upright monitor
    // the next portrait one, the others the next landscape one, once the pictures' headers are
    // read (from the first such step on, off the caller's thread). A setter that names no
    // monitors gets one picture, as with it off.
    static void SetEachMonitor(bool on);
    static bool EachMonitor();
    // Whether the shapes of every picture of the list have been read for EachMonitor.
    bool ShapesRead() const;

    size_t Count() const { return m_files.size(); }
    // Entry i in the file system's own form; valid until the list next changes.
    NativeView At(size_t i) const;
    // A copy of the list as paths.
    std::vector<std::filesystem::path> Files() const;
    int Current() const { return m_nCurrent; }

    // The extensions of the pictures the scan takes, in lower case without the dot: jpg and bmp
    // unless set otherwise (the settings' [Platform] Extensions) before any scan runs.
    static const std::vector<std::string>& PictureExtensions();
    static void SetPictureExtensions(std::vector<std::string> extensions);

    // The name rule: something before the last dot, and one of them after it in any case.
    static bool IsPictureName(const std::filesystem::path& name);

private:
    // A step of every monitor when EachMonitor is on and the setter names monitors; false
    // (nothing done) otherwise.
    bool StepEachMonitor(bool forward);

    // Every path lives in one buffer and an entry is its place there (offset << 16 | length):
    // a list of a million pictures then scans and shuffles without a million allocations.
    NativePath m_paths;
    std::vector<std::uint64_t> m_files;
    int m_nCurrent = 0;
    // The picture the upright monitors took last; m_nCurrent is the others' (StepMonitors).
    int m_nTallCurrent = 0;
    // Read for the list as it is, made at the first step that needs them.
    std::unique_ptr<murivo::PictureShapes> m_shapes;
};
