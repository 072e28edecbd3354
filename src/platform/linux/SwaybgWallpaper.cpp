#include "platform/linux/SwaybgWallpaper.h"

#include <chrono>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kEndGrace{2'000};

// Whether `pid` runs through `settle`; false (with its wait status) as soon as it ends.
bool KeepsRunning(pid_t pid, std::chrono::milliseconds settle, int& waitStatus) {
    const Clock::time_point deadline = Clock::now() + settle;
    while (ProgramStillRuns(pid, &waitStatus)) {
        if (Clock::now() >= deadline)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

SwaybgWallpaper::SwaybgWallpaper(std::string program, std::chrono::milliseconds settle)
    : m_program(std::move(program)), m_settle(settle) {}

SwaybgWallpaper::~SwaybgWallpaper() {
    if (m_current > 0)
        EndProgram(m_current, kEndGrace);
}

std::vector<std::string> SwaybgWallpaper::ArgumentsFor(const std::string& fullPath) const {
    // -i takes the next argument whatever it starts with; a full path starts with '/' anyway.
    return {m_program, "-i", fullPath, "-m", "fill"};
}

bool SwaybgWallpaper::Apply(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperSwaybg());
    if (path.empty())
        return false;
    if (m_current > 0 && !ProgramStillRuns(m_current)) {
        qCInfo(lcWallpaperSwaybg) << "the previous swaybg" << m_current << "had ended";
        m_current = -1;
    }
    int error = 0;
    const pid_t next = StartProgram(ArgumentsFor(path), error);
    if (next < 0) {
        qCWarning(lcWallpaperSwaybg)
            << m_program.c_str() << "could not start:" << std::strerror(error);
        return false;
    }
    int waitStatus = 0;
    if (!KeepsRunning(next, m_settle, waitStatus)) {
        if (WIFEXITED(waitStatus))
            qCWarning(lcWallpaperSwaybg) << m_program.c_str() << "exited at once with status"
                                         << WEXITSTATUS(waitStatus) << "for" << path.c_str();
        else
            qCWarning(lcWallpaperSwaybg)
                << m_program.c_str() << "ended at once for" << path.c_str();
        return false; // the old one, if any, still draws the previous picture
    }
    if (m_current > 0)
        EndProgram(m_current, kEndGrace);
    m_current = next;
    qCInfo(lcWallpaperSwaybg) << "swaybg" << next << "draws" << path.c_str();
    return true;
}

} // namespace murivo
