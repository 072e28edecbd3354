#include "platform/linux/CommandWallpaper.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>

#include "platform/DesktopEntryExec.h"
#include "platform/linux/ProgramRun.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {
namespace {

bool IsFileFieldCode(const std::string& word) {
    return word == "%f" || word == "%F" || word == "%u" || word == "%U";
}

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

} // namespace

CommandWallpaper::CommandWallpaper(const std::string& command, std::chrono::milliseconds timeout)
    : m_words(SplitWords(command)), m_timeout(timeout) {}

std::vector<std::string>
CommandWallpaper::ArgumentsFor(const std::filesystem::path& picture) const {
    if (!m_words)
        return {};
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(picture, error);
    if (error)
        return {};
    const std::string& path = full.native();
    std::vector<std::string> arguments = ExpandFieldCodes(*m_words, path);
    if (std::none_of(m_words->begin(), m_words->end(), IsFileFieldCode))
        arguments.push_back(path);
    // A command that was only field codes has no program left.
    if (arguments.size() < 2 || arguments.front().empty())
        return {};
    return arguments;
}

bool CommandWallpaper::Apply(const std::filesystem::path& picture) {
    const std::vector<std::string> arguments = ArgumentsFor(picture);
    if (arguments.empty()) {
        qCWarning(lcWallpaperChoice) << "WallpaperCommand is not a valid command";
        return false;
    }
    const ProgramRunResult run = RunProgram(arguments, m_timeout);
    if (run.Succeeded())
        return true;
    const QByteArray program = Bytes(arguments.front());
    if (!run.started) {
        qCWarning(lcWallpaperChoice)
            << "WallpaperCommand" << program << "could not start:" << std::strerror(run.startError);
    } else if (run.timedOut) {
        qCWarning(lcWallpaperChoice)
            << "WallpaperCommand" << program << "was killed after" << m_timeout.count() << "ms";
    } else if (run.exitedNormally) {
        qCWarning(lcWallpaperChoice)
            << "WallpaperCommand" << program << "exited with status" << run.exitStatus;
    } else {
        qCWarning(lcWallpaperChoice) << "WallpaperCommand" << program << "was ended by a signal";
    }
    return false;
}

} // namespace murivo
