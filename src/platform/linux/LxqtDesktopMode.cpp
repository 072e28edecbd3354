#include "platform/linux/LxqtDesktopMode.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace murivo {
namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of `key` in section `section` of an ini file, or "" when it is not there.
std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && Trimmed(line.substr(0, equals)) == key)
                return Trimmed(line.substr(equals + 1));
        }
    }
    return {};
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

std::string LxqtDesktopMode::ModeOf(const std::string& profile) {
    if (profile.empty() || profile.find('/') != std::string::npos || profile == "..")
        return {};
    const std::string relative = "/pcmanfm-qt/" + profile + "/settings.conf";
    std::string userConfig = Env("XDG_CONFIG_HOME");
    if (userConfig.empty() || userConfig.front() != '/')
        userConfig = Env("HOME") + "/.config";
    std::vector<std::string> files{userConfig + relative};
    std::string systemDirs = Env("XDG_CONFIG_DIRS");
    if (systemDirs.empty())
        systemDirs = "/etc/xdg";
    std::stringstream dirs(systemDirs);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && dir.front() == '/')
            files.push_back(dir + relative);
    }
    for (const std::string& file : files) {
        const std::string mode = IniValue(file, "Desktop", "WallpaperMode");
        if (!mode.empty())
            return mode;
    }
    return {};
}

bool LxqtDesktopMode::ShowsPicture(const std::string& mode) {
    return mode == "stretch" || mode == "fit" || mode == "center" || mode == "tile" ||
           mode == "zoom";
}

std::string LxqtDesktopMode::RunningMode() {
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
    return ModeOf(ProfileOf(words));
}

} // namespace murivo
