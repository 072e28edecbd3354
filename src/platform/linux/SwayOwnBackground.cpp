#include "platform/linux/SwayOwnBackground.h"

#include <algorithm>
#include <cctype>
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

// Letters, digits, '.', '_' and '-' only: nothing sway's command parser reads as more.
bool IsOutputName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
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

std::string SwayOwnBackground::CommandFor(const std::string& plainPath, const std::string& output) {
    return "output " + output + " bg \"" + plainPath + "\" fill";
}

std::string SwayOwnBackground::PlainNameFor(const std::string& path, const std::string& tag) {
    // Every layer between here and swaybg has its own quoting rules, and they have changed between
    // sway versions; a link whose name needs no quoting at all sidesteps them. Two names in turn:
    // sway ignores a background it already has, which would keep old contents under that name.
    const std::filesystem::path folder = LinkFolder();
    if (folder.empty())
        return AllPlain(path) ? path : std::string();
    const std::string extension = std::filesystem::path(path).extension().string();
    int& next = m_nextLink[tag];
    const std::string link = (folder / ("wallpaper-" + (tag.empty() ? "" : tag + "-") +
                                        std::to_string(next) + extension))
                                 .string();
    if (!AllPlain(link))
        return AllPlain(path) ? path : std::string();
    next ^= 1;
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
    if (!Run(CommandFor(path)))
        return false;
    qCInfo(lcWallpaperSway) << "sway's own background is" << path.c_str();
    return true;
}

bool SwayOwnBackground::ShowEach(
    const std::vector<std::pair<std::string, std::string>>& outputPictures) {
    for (const auto& [output, readablePath] : outputPictures) {
        // A name sway's parser would read otherwise never reaches it.
        if (!IsOutputName(output)) {
            qCWarning(lcWallpaperSway)
                << "an output name sway cannot take plain:" << QByteArray::fromStdString(output);
            return false;
        }
        const std::string path = PlainNameFor(readablePath, output);
        if (path.empty() || !Run(CommandFor(path, output)))
            return false;
    }
    qCInfo(lcWallpaperSway) << "sway's own background is a picture per output on"
                            << outputPictures.size() << "outputs";
    return true;
}

bool SwayOwnBackground::Run(const std::string& command) {
    std::string reply;
    const ProgramRunResult run = RunProgram({"swaymsg", "--", command}, m_timeout, &reply);
    QString error;
    if (run.Succeeded() && SwaySucceeded(reply, error))
        return true;
    if (!run.started)
        qCWarning(lcWallpaperSway) << "swaymsg could not start:" << std::strerror(run.startError);
    else if (run.timedOut)
        qCWarning(lcWallpaperSway) << "swaymsg was killed after" << m_timeout.count() << "ms";
    else
        qCWarning(lcWallpaperSway)
            << "sway refused the background (exit status" << run.exitStatus << "):" << error;
    return false;
}

std::vector<Monitor> SwayOwnBackground::Outputs() const {
    std::string reply;
    std::vector<Monitor> outputs;
    if (!RunProgram({"swaymsg", "-t", "get_outputs"}, m_timeout, &reply).Succeeded())
        return outputs;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array()) {
        const QJsonObject output = value.toObject();
        if (!output.value(QStringLiteral("active")).toBool())
            continue;
        const QJsonObject rect = output.value(QStringLiteral("rect")).toObject();
        outputs.push_back({output.value(QStringLiteral("name")).toString().toStdString(),
                           rect.value(QStringLiteral("x")).toInt(),
                           rect.value(QStringLiteral("y")).toInt(),
                           rect.value(QStringLiteral("width")).toInt(),
                           rect.value(QStringLiteral("height")).toInt(), false});
    }
    return outputs;
}

} // namespace murivo
