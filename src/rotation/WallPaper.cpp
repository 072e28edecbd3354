#include "rotation/WallPaper.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "log/Log.h"
#include "platform/IWallpaperSetter.h"
#include "platform/PictureFolderScan.h"
#include "rotation/ListShuffle.h"
#include "rotation/MonitorSteps.h"
#include "rotation/PictureShapes.h"

namespace fs = std::filesystem;

namespace {

murivo::IWallpaperSetter* g_setter = nullptr;
bool g_eachMonitor = false;

template <typename Char> Char Lower(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

std::vector<std::string>& PictureExtensionList() {
    static std::vector<std::string> extensions{"jpg", "bmp"};
    return extensions;
}

template <typename Char> bool HasPictureExtension(std::basic_string_view<Char> name) {
    size_t dot = name.rfind(Char('.'));
    if (dot == std::basic_string_view<Char>::npos || dot == 0)
        return false;
    const std::basic_string_view<Char> extension = name.substr(dot + 1);
    for (const std::string& taken : PictureExtensionList()) {
        if (extension.size() == taken.size() &&
            std::equal(extension.begin(), extension.end(), taken.begin(),
                       [](Char c, char t) { return Lower(c) == Char(t); }))
            return true;
    }
    return false;
}

using NativePath = CWallPaper::NativePath;
using NativeView = CWallPaper::NativeView;

// Where the scan puts each path it finds.
struct PathSink {
    virtual void Add(NativeView path) = 0;
    virtual bool Stopped() const { return false; }

protected:
    ~PathSink() = default;
};

// Appends found paths to the list's buffer and index, tells the control the count after each
// path, and ends once the control is stopped.
struct ListSink final : PathSink {
    ListSink(NativePath& pathBuffer, std::vector<std::uint64_t>& entries,
             murivo::ScanControl& scanControl)
        : paths(pathBuffer), files(entries), control(scanControl) {}
    void Add(NativeView path) override {
        // The scan never enters a folder past the path limit, so a path fits in 16 bits.
        files.push_back((static_cast<std::uint64_t>(paths.size()) << 16) | path.size());
        paths.append(path);
        control.found.store(files.size(), std::memory_order_relaxed);
    }
    bool Stopped() const override { return control.stop.load(std::memory_order_relaxed); }
    NativePath& paths;
    std::vector<std::uint64_t>& files;
    murivo::ScanControl& control;
};

struct VisitorSink final : PathSink {
    explicit VisitorSink(const std::function<void(NativeView)>& visitor) : visit(visitor) {}
    void Add(NativeView path) override { visit(path); }
    const std::function<void(NativeView)>& visit;
};

// The scan's questions and answers, for ScanPictureFolders.
struct ScanSink final : murivo::IPictureScanSink {
    explicit ScanSink(PathSink& sink) : out(sink) {}
    bool IsPictureName(NativeView fileName) const override { return HasPictureExtension(fileName); }
    void Add(NativeView path) override { out.Add(path); }
    bool Stopped() const override { return out.Stopped(); }
    PathSink& out;
};

void ScanRoot(const fs::path& root, PathSink& out) {
    ScanSink sink(out);
    murivo::ScanPictureFolders(root, sink);
}

// Whatever the desktop, only a regular file (or a link to one) is handed on: opening a pipe or a
// device named x.jpg could block for ever. The next change goes on with the next one.
bool IsPictureFile(const fs::path& picture) {
    bool found = false;
    if (murivo::IsRegularFile(picture, found))
        return true;
    murivo::Log(murivo::kLogList, murivo::LogLevel::kWarning,
                "skipping " + murivo::PathForTerminal(picture) + ": " +
                    (found ? "not a regular file" : "not found"));
    return false;
}

} // namespace

CWallPaper::CWallPaper() = default;
CWallPaper::~CWallPaper() = default;

const std::vector<std::string>& CWallPaper::PictureExtensions() {
    return PictureExtensionList();
}

void CWallPaper::SetPictureExtensions(std::vector<std::string> extensions) {
    if (!extensions.empty())
        PictureExtensionList() = std::move(extensions);
}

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
    murivo::ScanControl control;
    return AddFolder(folder, control);
}

bool CWallPaper::AddFolder(const fs::path& folder, murivo::ScanControl& control) {
    ListSink sink(m_paths, m_files, control);
    ScanRoot(folder, sink);
    m_nCurrent = 0;
    m_nTallCurrent = 0;
    m_shapes.reset();
    return true;
}

bool CWallPaper::NextWallPaper(AfterStep after) {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (StepEachMonitor(true)) {
        if (after == AfterStep::kPrefetchNext)
            PrefetchNext();
        return true;
    }
    if (++m_nCurrent >= n)
        m_nCurrent = 0;
    ApplyWallPaper(fs::path(At(static_cast<size_t>(m_nCurrent))));
    if (after == AfterStep::kPrefetchNext)
        PrefetchNext();
    return true;
}

bool CWallPaper::PrevWallPaper() {
    int n = static_cast<int>(m_files.size());
    if (n == 0)
        return false;
    if (StepEachMonitor(false)) {
        PrefetchNext();
        return true;
    }
    if (--m_nCurrent < 0)
        m_nCurrent = n - 1;
    ApplyWallPaper(fs::path(At(static_cast<size_t>(m_nCurrent))));
    PrefetchNext();
    return true;
}

bool CWallPaper::Shuffle() {
    return Shuffle(static_cast<std::uint64_t>(std::time(nullptr)));
}

bool CWallPaper::Shuffle(std::uint64_t seed) {
    if (m_files.empty())
        return false;
    if (m_files.size() <= murivo::kRandDrawLimit)
        murivo::ShuffleWithRand(m_files, static_cast<unsigned int>(seed));
    else
        murivo::ShuffleFisherYates(m_files, seed);
    return true;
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

void CWallPaper::Swap(CWallPaper& other) noexcept {
    m_paths.swap(other.m_paths);
    m_files.swap(other.m_files);
    std::swap(m_nCurrent, other.m_nCurrent);
    std::swap(m_nTallCurrent, other.m_nTallCurrent);
    m_shapes.swap(other.m_shapes);
}

void CWallPaper::Clear() {
    m_paths.clear();
    m_files.clear();
    m_nCurrent = 0;
    m_nTallCurrent = 0;
    m_shapes.reset();
}

bool CWallPaper::ApplyWallPaper(const fs::path& picture) {
    if (g_setter == nullptr || !IsPictureFile(picture))
        return false;
    return g_setter->Apply(picture);
}

bool CWallPaper::StepEachMonitor(bool forward) {
    if (!g_eachMonitor || g_setter == nullptr)
        return false;
    const std::vector<murivo::Monitor> monitors =
        murivo::InPictureOrder(murivo::SeparateMonitors(g_setter->Monitors()));
    if (monitors.empty())
        return false;
    if (m_shapes == nullptr) {
        m_shapes = std::make_unique<murivo::PictureShapes>(
            m_paths, m_files, static_cast<size_t>(m_nCurrent + 1) % m_files.size());
    }
    murivo::MonitorCursors cursors{m_nCurrent, m_nTallCurrent};
    const std::vector<size_t> picks = murivo::StepMonitors(
        monitors, m_files.size(), [this](size_t i) { return m_shapes->Of(m_files[i]); }, forward,
        cursors);
    m_nCurrent = cursors.wide;
    m_nTallCurrent = cursors.tall;
    std::vector<murivo::MonitorPicture> pictures;
    for (size_t i = 0; i < monitors.size(); ++i) {
        fs::path picture(At(picks[i]));
        // A monitor whose picture cannot be shown keeps the one it has.
        if (IsPictureFile(picture))
            pictures.push_back({monitors[i].name, std::move(picture)});
    }
    if (!pictures.empty())
        g_setter->ApplyEach(pictures);
    return true;
}

void CWallPaper::SetEachMonitor(bool on) {
    g_eachMonitor = on;
}

bool CWallPaper::EachMonitor() {
    return g_eachMonitor;
}

bool CWallPaper::ShapesRead() const {
    return m_shapes != nullptr && m_shapes->Done();
}

void CWallPaper::PrefetchNext() const {
    if (g_setter == nullptr || m_files.empty())
        return;
    // A picture for all monitors made ready would never be shown.
    if (g_eachMonitor && !g_setter->Monitors().empty())
        return;
    size_t next = static_cast<size_t>(m_nCurrent) + 1;
    g_setter->Prefetch(fs::path(At(next < m_files.size() ? next : 0)));
}

void CWallPaper::SetWallpaperSetter(murivo::IWallpaperSetter* setter) {
    g_setter = setter;
}
