#include "platform/linux/SwayWallpaper.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/linux/PictureFile.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

bool PlainByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("/._-+,:@%=", c) != nullptr || c >= 0x80;
}

// What sway answered: true when every command result says success; `error` gets its message.
bool SwaySucceeded(const std::string& reply, QString& error) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
    if (!document.isArray() || document.array().isEmpty()) {
        error = QString::fromStdString(reply).trimmed();
        return false;
    }
    for (const QJsonValue& result : document.array()) {
        if (!result.toObject().value(QStringLiteral("success")).toBool()) {
            error = result.toObject().value(QStringLiteral("error")).toString();
            return false;
        }
    }
    return true;
}

} // namespace

SwayWallpaper::SwayWallpaper(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

std::string SwayWallpaper::CommandFor(const std::string& plainPath) {
    return "output * bg \"" + plainPath + "\" fill";
}

std::string SwayWallpaper::PlainNameFor(const std::string& path) {
    bool plain = true;
    for (const char c : path)
        plain = plain && PlainByte(static_cast<unsigned char>(c));
    if (plain)
        return path;
    // Every layer between here and swaybg has its own quoting rules, and they have changed between
    // sway versions; a link whose name needs no quoting at all sidesteps them. Two names in turn,
    // so the next picture never reuses the name of the one on screen.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder =
        (runtime != nullptr && *runtime == '/')
            ? std::filesystem::path(runtime) / "murivo"
            : std::filesystem::temp_directory_path() / ("murivo-" + std::to_string(getuid()));
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    // Others may pass through to the pictures (sway may run as another user) but not list it.
    chmod(folder.c_str(), 0711);
    const std::string extension = std::filesystem::path(path).extension().string();
    std::string link = (folder / ("wallpaper-" + std::to_string(m_nextLink) + extension)).string();
    for (const char c : link) {
        if (!PlainByte(static_cast<unsigned char>(c)))
            return {};
    }
    m_nextLink ^= 1;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(path, link, ec);
    return ec ? std::string() : link;
}

bool SwayWallpaper::Apply(const std::filesystem::path& picture) {
    // sway answers success for a file it cannot open, so it only gets files we could read.
    const std::string readable = UsablePicturePath(picture, lcWallpaperSway());
    if (readable.empty())
        return false;
    const std::string path = PlainNameFor(readable);
    if (path.empty()) {
        qCWarning(lcWallpaperSway) << "no private folder for a link with a plain name to"
                                   << QByteArray::fromStdString(readable);
        return false;
    }
    const std::string command = CommandFor(path);
    std::string reply;
    const ProgramRunResult run = RunProgram({"swaymsg", "--", command}, m_timeout, &reply);
    QString error;
    if (run.Succeeded() && SwaySucceeded(reply, error)) {
        qCInfo(lcWallpaperSway) << "sway shows" << path.c_str();
        return true;
    }
    if (!run.started)
        qCWarning(lcWallpaperSway) << "swaymsg could not start:" << std::strerror(run.startError);
    else if (run.timedOut)
        qCWarning(lcWallpaperSway) << "swaymsg was killed after" << m_timeout.count() << "ms";
    else
        qCWarning(lcWallpaperSway)
            << "sway refused the background (exit status" << run.exitStatus << "):" << error;
    return false;
}

} // namespace murivo
