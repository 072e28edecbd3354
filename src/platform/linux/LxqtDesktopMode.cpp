#include "platform/linux/LxqtDesktopMode.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSettings>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace murivo {
namespace {

// A value of the [Desktop] section, read as pcmanfm-qt writes it (QSettings' escapes).
std::string DesktopValue(const std::string& file, const char* key) {
    if (file.empty())
        return {};
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    return settings.value(QStringLiteral("Desktop/") + QLatin1String(key))
        .toString()
        .trimmed()
        .toStdString();
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string LxqtDesktopMode::ProfileOf(const std::vector<std::string>& commandLine) {
    for (size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& word = commandLine[i];
        if ((word == "--profile" || word == "-p") && i + 1 < commandLine.size())
            return commandLine[i + 1];
        if (word.rfind("--profile=", 0) == 0)
            return word.substr(10);
    }
    return "default";
}

std::string LxqtDesktopMode::SettingsFileOf(const std::string& profile) {
    if (profile.empty() || profile.find('/') != std::string::npos || profile == "..")
        return {};
    const std::string relative = "/pcmanfm-qt/" + profile;
    std::string userConfig = Env("XDG_CONFIG_HOME");
    if (userConfig.empty() || userConfig.front() != '/')
        userConfig = Env("HOME") + "/.config";
    if (IsFolder(userConfig + relative))
        return userConfig + relative + "/settings.conf";
    std::string systemDirs = Env("XDG_CONFIG_DIRS");
    if (systemDirs.empty())
        systemDirs = "/etc/xdg";
    std::stringstream dirs(systemDirs);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && dir.front() == '/' && IsFolder(dir + relative))
            return dir + relative + "/settings.conf";
    }
    return {};
}

std::string LxqtDesktopMode::ModeOf(const std::string& profile) {
    return DesktopValue(SettingsFileOf(profile), "WallpaperMode");
}

std::string LxqtDesktopMode::WallpaperOf(const std::string& profile) {
    return DesktopValue(SettingsFileOf(profile), "Wallpaper");
}

bool LxqtDesktopMode::ShowsPicture(const std::string& mode) {
    return mode == "stretch" || mode == "fit" || mode == "center" || mode == "tile" ||
           mode == "zoom";
}

std::string LxqtDesktopMode::RunningProfile() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr)
        return {};
    const QDBusReply<uint> pid = bus->servicePid(QStringLiteral("org.pcmanfm.PCManFM"));
    if (!pid.isValid() || pid.value() == 0)
        return {};
    std::ifstream in("/proc/" + std::to_string(pid.value()) + "/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> words;
    std::stringstream split(all);
    for (std::string word; std::getline(split, word, '\0');)
        words.push_back(word);
    if (words.empty())
        return {};
    return ProfileOf(words);
}

} // namespace murivo
