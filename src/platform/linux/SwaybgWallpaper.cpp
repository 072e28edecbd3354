#include "platform/linux/SwaybgWallpaper.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/ScreenLayout.h"
#include "platform/linux/SwaybgDrawTrace.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kEndGrace{2'000};
constexpr std::chrono::milliseconds kTraceStep{5};

// Reads what was added to the memory file since `offset` into the trace.
void ReadMore(int fd, off_t& offset, SwaybgDrawTrace& trace) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        trace.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        offset += n;
    }
}

enum class DrawOutcome { kDrawn, kEnded, kStillWaiting };

// Follows the swaybg's trace in `fd` until it has drawn, has ended, or `timeout` passed.
DrawOutcome WaitUntilDrawn(pid_t pid, int fd, std::chrono::milliseconds timeout, int& waitStatus,
                           SwaybgDrawTrace& trace) {
    const Clock::time_point deadline = Clock::now() + timeout;
    off_t offset = 0;
    for (;;) {
        ReadMore(fd, offset, trace);
        if (trace.AllDrawn())
            return DrawOutcome::kDrawn;
        if (!ProgramStillRuns(pid, &waitStatus))
            return DrawOutcome::kEnded;
        if (Clock::now() >= deadline)
            return DrawOutcome::kStillWaiting;
        std::this_thread::sleep_for(kTraceStep);
    }
}

} // namespace

SwaybgWallpaper::SwaybgWallpaper(std::string program, std::chrono::milliseconds drawTimeout)
    : m_program(std::move(program)), m_drawTimeout(drawTimeout) {}

SwaybgWallpaper::~SwaybgWallpaper() {
    if (m_current.pid > 0)
        EndProgram(m_current.pid, kEndGrace);
}

std::vector<std::string> SwaybgWallpaper::ArgumentsFor(const std::string& fullPath) const {
    // -i takes the next argument whatever it starts with; a full path starts with '/' anyway.
    return {m_program, "-i", fullPath, "-m", "fill"};
}

bool SwaybgWallpaper::FollowsSway() const {
    return SwayOwnBackground::SwayRuns();
}

bool SwaybgWallpaper::AlreadyDraws(const std::string& path) {
    if (m_current.pid > 0 && !ProgramStillRuns(m_current.pid)) {
        qCInfo(lcWallpaperSwaybg) << "the previous swaybg" << m_current.pid << "had ended";
        m_current = {};
    }
    FileStamp stamp;
    return m_current.pid > 0 && !m_current.perOutput && path == m_current.path &&
           FileStamp::Of(path, stamp) && stamp == m_current.stamp;
}

bool SwaybgWallpaper::StartDrawing(const std::string& path, Drawing& next) {
    return StartDrawing(ArgumentsFor(path), path, next);
}

bool SwaybgWallpaper::StartDrawing(const std::vector<std::string>& arguments,
                                   const std::string& path, Drawing& next) {
    // A memory file rather than a pipe: swaybg never blocks on a full pipe, however long it runs.
    const int trace = memfd_create("murivo-swaybg", MFD_CLOEXEC);
    if (trace < 0) {
        qCWarning(lcWallpaperSwaybg)
            << "no memory file for swaybg's trace:" << std::strerror(errno);
        return false;
    }
    next.path = path;
    FileStamp::Of(path, next.stamp);
    int error = 0;
    // Ended with us even after a crash: a swaybg left behind would cover every later one.
    next.pid = StartProgram(arguments, error, {trace, {"WAYLAND_DEBUG=client"}, true});
    if (next.pid < 0) {
        close(trace);
        qCWarning(lcWallpaperSwaybg)
            << m_program.c_str() << "could not start:" << std::strerror(error);
        return false;
    }
    int waitStatus = 0;
    SwaybgDrawTrace drawn;
    const DrawOutcome outcome = WaitUntilDrawn(next.pid, trace, m_drawTimeout, waitStatus, drawn);
    close(trace);
    if (outcome == DrawOutcome::kEnded) {
        qCWarning(lcWallpaperSwaybg)
            << m_program.c_str() << "ended at once"
            << (WIFEXITED(waitStatus) ? "with status " + std::to_string(WEXITSTATUS(waitStatus))
                                      : std::string())
                   .c_str()
            << "for" << path.c_str() << ":" << drawn.Messages().c_str();
        return false; // the old one, if any, still draws the previous picture
    }
    if (outcome == DrawOutcome::kStillWaiting)
        qCWarning(lcWallpaperSwaybg) << "swaybg" << next.pid << "has drawn nothing after"
                                     << m_drawTimeout.count() << "ms; taken as started";
    return true;
}

bool SwaybgWallpaper::Apply(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperSwaybg());
    if (path.empty())
        return false;
    if (AlreadyDraws(path)) {
        qCInfo(lcWallpaperSwaybg) << "swaybg" << m_current.pid << "already draws" << path.c_str();
        return true;
    }
    Drawing next;
    if (!StartDrawing(path, next) || !TakeOver(next, [&] { return m_sway.Show(path); }))
        return false;
    qCInfo(lcWallpaperSwaybg) << "swaybg" << m_current.pid << "draws" << path.c_str();
    return true;
}

bool SwaybgWallpaper::TakeOver(Drawing& next, const std::function<bool()>& followSway) {
    // The new swaybg sits below sway's own background: sway ends its own and starts it anew
    // below ours, while the old swaybg still covers the output.
    if (FollowsSway() && !followSway()) {
        EndProgram(next.pid, kEndGrace);
        return false;
    }
    if (m_current.pid > 0)
        EndProgram(m_current.pid, kEndGrace);
    m_current = std::move(next);
    return true;
}

std::vector<Monitor> SwaybgWallpaper::Monitors() {
    return FollowsSway() ? m_sway.Outputs() : QtScreenLayout();
}

bool SwaybgWallpaper::ApplyEach(const std::vector<MonitorPicture>& pictures) {
    std::vector<std::string> arguments = {m_program};
    std::vector<std::pair<std::string, std::string>> outputPictures;
    for (const MonitorPicture& each : pictures) {
        const std::string path = UsablePicturePath(each.picture, lcWallpaperSwaybg());
        if (path.empty() || each.monitor.empty())
            return false;
        // Each argument is taken whole, whatever it starts with.
        arguments.insert(arguments.end(), {"-o", each.monitor, "-i", path, "-m", "fill"});
        outputPictures.emplace_back(each.monitor, path);
    }
    if (outputPictures.empty())
        return false;
    Drawing next;
    next.perOutput = true;
    if (!StartDrawing(arguments, outputPictures.front().second, next) ||
        !TakeOver(next, [&] { return m_sway.ShowEach(outputPictures); }))
        return false;
    qCInfo(lcWallpaperSwaybg) << "swaybg" << m_current.pid << "draws a picture per output on"
                              << outputPictures.size() << "outputs";
    return true;
}

} // namespace murivo
