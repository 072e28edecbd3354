#include "platform/linux/PcmanfmWallpaper.h"

#include <cstring>

#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

const QLoggingCategory& LogOf(PcmanfmWallpaper::Variant variant) {
    return variant == PcmanfmWallpaper::Variant::Lxqt ? lcWallpaperLxqt() : lcWallpaperLxde();
}

} // namespace

PcmanfmWallpaper::PcmanfmWallpaper(Variant variant, std::chrono::milliseconds timeout)
    : m_variant(variant), m_timeout(timeout) {}

const char* PcmanfmWallpaper::ProgramOf(Variant variant) {
    return variant == Variant::Lxqt ? "pcmanfm-qt" : "pcmanfm";
}

std::vector<std::string> PcmanfmWallpaper::ArgumentsFor(const std::string& fullPath) const {
    // A full path starts with '/', so neither program can take it for an option.
    if (m_variant == Variant::Lxqt)
        return {ProgramOf(m_variant), "--set-wallpaper=" + fullPath};
    return {ProgramOf(m_variant), "--set-wallpaper", fullPath};
}

bool PcmanfmWallpaper::Apply(const std::filesystem::path& picture) {
    const QLoggingCategory& log = LogOf(m_variant);
    std::string why;
    const std::string path = ReadablePicturePath(picture, why);
    if (path.empty()) {
        qCWarning(log) << "cannot use" << picture.c_str() << ":" << why.c_str();
        return false;
    }
    std::string output;
    const ProgramRunResult run = RunProgram(ArgumentsFor(path), m_timeout, &output);
    if (run.Succeeded()) {
        qCInfo(log) << ProgramOf(m_variant) << "took" << path.c_str();
        return true;
    }
    if (!run.started)
        qCWarning(log) << ProgramOf(m_variant)
                       << "could not start:" << std::strerror(run.startError);
    else if (run.timedOut)
        qCWarning(log) << ProgramOf(m_variant) << "was killed after" << m_timeout.count() << "ms";
    else
        qCWarning(log) << ProgramOf(m_variant) << "failed (exit status" << run.exitStatus << ")"
                       << output.c_str();
    return false;
}

std::string PcmanfmWallpaper::Name() const {
    return m_variant == Variant::Lxqt ? "lxqt" : "lxde";
}

} // namespace murivo
