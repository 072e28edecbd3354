#include "platform/linux/SwayOwnBackground.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

bool PlainByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("/._-+,:@%=", c) != nullptr || c >= 0x80;
}

bool AllPlain(const std::string& text) {
    for (const char c : text) {
        if (!PlainByte(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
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

// The owner of sway's socket, or our own uid when it cannot be told.
uid_t SwayUser() {
    const char* socket = std::getenv("SWAYSOCK");
    struct stat info {};
    if (socket == nullptr || stat(socket, &info) != 0)
        return getuid();
    return info.st_uid;
}

// A folder of our own for the links, apart from the instance channel's (whose mode it must
// never touch): only we may list it; a sway of another user may pass through to the pictures.
std::filesystem::path LinkFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        (runtime != nullptr && *runtime == '/')
            ? std::filesystem::path(runtime) / "murivo-links"
            : std::filesystem::temp_directory_path() / ("murivo-links-" + std::to_string(getuid()));
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    const mode_t wanted = SwayUser() == getuid() ? 0700 : 0711;
    if ((info.st_mode & 07777) != wanted && chmod(folder.c_str(), wanted) != 0)
        return {};
    return folder;
}

} // namespace

SwayOwnBackground::SwayOwnBackground(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

bool SwayOwnBackground::SwayRuns() {
    const char* socket = std::getenv("SWAYSOCK");
    struct stat info {};
    return socket != nullptr && *socket != '\0' && stat(socket, &info) == 0 &&
           S_ISSOCK(info.st_mode);
}

std::string SwayOwnBackground::CommandFor(const std::string& plainPath) {
    return "output * bg \"" + plainPath + "\" fill";
}

std::string SwayOwnBackground::PlainNameFor(const std::string& path) {
    // Every layer between here and swaybg has its own quoting rules, and they have changed between
    // sway versions; a link whose name needs no quoting at all sidesteps them. Two names in turn:
    // sway ignores a background it already has, which would keep old contents under that name.
    const std::filesystem::path folder = LinkFolder();
    if (folder.empty())
        return AllPlain(path) ? path : std::string();
    const std::string extension = std::filesystem::path(path).extension().string();
    const std::string link =
        (folder / ("wallpaper-" + std::to_string(m_nextLink) + extension)).string();
    if (!AllPlain(link))
        return AllPlain(path) ? path : std::string();
    m_nextLink ^= 1;
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(path, link, ec);
    return ec ? std::string() : link;
}

bool SwayOwnBackground::Show(const std::string& readablePath) {
    const std::string path = PlainNameFor(readablePath);
    if (path.empty()) {
        qCWarning(lcWallpaperSway) << "no private folder for a link with a plain name to"
                                   << QByteArray::fromStdString(readablePath);
        return false;
    }
    std::string reply;
    const ProgramRunResult run = RunProgram({"swaymsg", "--", CommandFor(path)}, m_timeout, &reply);
    QString error;
    if (run.Succeeded() && SwaySucceeded(reply, error)) {
        qCInfo(lcWallpaperSway) << "sway's own background is" << path.c_str();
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
