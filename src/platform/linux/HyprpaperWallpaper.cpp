#include "platform/linux/HyprpaperWallpaper.h"

#include <cstring>

#include <QByteArray>

#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {

HyprpaperWallpaper::HyprpaperWallpaper(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

std::vector<std::vector<std::string>> HyprpaperWallpaper::CommandsFor(const std::string& fullPath) {
    // hyprctl passes the words on to hyprpaper joined by blanks, and hyprpaper takes the rest of
    // the line as the path and splits "monitor,path" at the first comma only, so blanks and
    // commas in the path come through.
    return {{"hyprctl", "hyprpaper", "preload", fullPath},
            {"hyprctl", "hyprpaper", "wallpaper", "," + fullPath},
            {"hyprctl", "hyprpaper", "unload", "unused"}};
}

bool HyprpaperWallpaper::Apply(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperHyprland());
    if (path.empty())
        return false;
    if (path.find('\n') != std::string::npos) {
        qCWarning(lcWallpaperHyprland) << "hyprpaper reads requests by line; this file name has a"
                                       << "newline:" << QByteArray::fromStdString(path);
        return false;
    }
    const auto commands = CommandsFor(path);
    for (size_t i = 0; i < commands.size(); ++i) {
        std::string reply;
        const ProgramRunResult run = RunProgram(commands[i], m_timeout, &reply);
        const QByteArray answer = QByteArray::fromStdString(reply).trimmed();
        if (run.Succeeded() && answer == "ok")
            continue;
        const bool needed = i < 2; // a failed clean-up leaves the picture shown
        if (!run.started)
            qCWarning(lcWallpaperHyprland)
                << "hyprctl could not start:" << std::strerror(run.startError);
        else if (run.timedOut)
            qCWarning(lcWallpaperHyprland)
                << "hyprctl was killed after" << m_timeout.count() << "ms";
        else
            qCWarning(lcWallpaperHyprland) << "hyprpaper" << commands[i][2].c_str() << "failed"
                                           << "(exit status" << run.exitStatus << "):" << answer;
        if (needed)
            return false;
    }
    qCInfo(lcWallpaperHyprland) << "hyprpaper shows" << path.c_str();
    return true;
}

} // namespace murivo
