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

std::optional<std::string> SwayWallpaper::CommandFor(const std::string& fullPath) {
    // Three layers read the path. sway's IPC turns newlines into ';'. Its command parser splits
    // at ';' ',' and blanks outside quotes, strips the quotes of an argument that starts with one
    // (keeping backslashes), and replaces $name with its variables unless the '$' follows a
    // backslash. Then the bg command runs the file name through wordexp(3): quotes, backslashes,
    // $, `...`, globs and ~ all act there. So: every byte that is not plainly safe gets a
    // backslash for wordexp, '$' goes in single quotes (no backslash before it for the variable
    // replacement to misread), and the whole is one double-quoted sway argument.
    std::string quoted = "\"";
    for (const char c : fullPath) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            return std::nullopt;
        if (c == '$')
            quoted += "'$'";
        else if (PlainByte(byte))
            quoted += c;
        else
            (quoted += '\\') += c;
    }
    quoted += '"';
    return "output * bg " + quoted + " fill";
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
    std::filesystem::path folder = (runtime != nullptr && *runtime == '/')
                                       ? std::filesystem::path(runtime) / "murivo"
                                       : std::filesystem::temp_directory_path() /
                                             ("murivo-" + std::to_string(getuid()));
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
    std::string why;
    // sway answers success for a file it cannot open, so it only gets files we could read.
    const std::string readable = ReadablePicturePath(picture, why);
    if (readable.empty()) {
        qCWarning(lcWallpaperSway) << "cannot use" << picture.c_str() << ":" << why.c_str();
        return false;
    }
    std::string path = PlainNameFor(readable);
    if (path.empty())
        path = readable; // no private folder for a link: the quoting has to carry it
    const std::optional<std::string> command = CommandFor(path);
    if (!command) {
        qCWarning(lcWallpaperSway)
            << "sway cannot take a file name with a newline:" << QByteArray::fromStdString(path);
        return false;
    }
    std::string reply;
    const ProgramRunResult run = RunProgram({"swaymsg", "--", *command}, m_timeout, &reply);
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
