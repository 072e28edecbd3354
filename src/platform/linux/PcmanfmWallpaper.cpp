#include "platform/linux/PcmanfmWallpaper.h"

#include <cstring>

#include "platform/linux/LxqtDesktopMode.h"
#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

const QLoggingCategory& LogOf(PcmanfmWallpaper::Variant variant) {
    return variant == PcmanfmWallpaper::Variant::kLxqt ? lcWallpaperLxqt() : lcWallpaperLxde();
}

} // namespace

PcmanfmWallpaper::PcmanfmWallpaper(Variant variant, std::chrono::milliseconds timeout)
    : m_variant(variant), m_timeout(timeout) {}

const char* PcmanfmWallpaper::ProgramOf(Variant variant) {
    return variant == Variant::kLxqt ? "pcmanfm-qt" : "pcmanfm";
}

std::vector<std::string> PcmanfmWallpaper::ArgumentsFor(const std::string& fullPath,
                                                        const std::string& mode) const {
    // A full path starts with '/', so neither program can take it for an option.
    if (m_variant == Variant::kLxde)
        return {ProgramOf(m_variant), "--set-wallpaper", fullPath};
    std::vector<std::string> argv{ProgramOf(m_variant), "--set-wallpaper=" + fullPath};
    if (!mode.empty())
        argv.push_back("--wallpaper-mode=" + mode);
    return argv;
}

bool PcmanfmWallpaper::Apply(const std::filesystem::path& picture) {
    const QLoggingCategory& log = LogOf(m_variant);
    const std::string path = UsablePicturePath(picture, log);
    if (path.empty())
        return false;
    std::vector<std::string> argv;
    std::string name = path;
    if (m_variant == Variant::kLxqt) {
        // pcmanfm-qt ignores the path it already has (new contents under that name come with
        // the spelling it does not hold) and shows no picture in the mode "none". "stretch" is
        // the one mode its command line takes that covers the screen ("zoom" it ignores there).
        const std::string profile = LxqtDesktopMode::RunningProfile();
        const bool showsPicture = LxqtDesktopMode::ShowsPicture(LxqtDesktopMode::ModeOf(profile));
        name = m_reloadName.NameFor(path, [&] { return LxqtDesktopMode::WallpaperOf(profile); });
        argv = ArgumentsFor(name, showsPicture ? "" : "stretch");
    } else {
        // pcmanfm reloads a path it already has, without a blank.
        argv = ArgumentsFor(path);
    }
    std::string output;
    const ProgramRunResult run = RunProgram(argv, m_timeout, &output);
    if (run.Succeeded()) {
        m_reloadName.Applied(path, name);
        std::string words;
        for (size_t i = 1; i < argv.size(); ++i)
            words += (i > 1 ? " " : "") + argv[i];
        qCInfo(log) << ProgramOf(m_variant) << "took" << words.c_str();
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
    return m_variant == Variant::kLxqt ? "lxqt" : "lxde";
}

} // namespace murivo
