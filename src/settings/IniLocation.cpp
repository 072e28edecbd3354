#include "settings/IniLocation.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace murivo {
namespace {
std::filesystem::path& Override() {
    static std::filesystem::path path;
    return path;
}

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path(value);
    // Relative XDG base directories are to be ignored.
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeSubfolder(const char* relative) {
    std::filesystem::path home = EnvPath("HOME");
    return home.empty() ? std::filesystem::path() : home / relative;
}

} // namespace

void SetIniPathOverride(const std::filesystem::path& file) {
    Override() = file;
}

std::filesystem::path IniPathOverride() {
    if (Override().empty())
        return {};
    return std::filesystem::absolute(Override());
}

std::filesystem::path ExecutablePath() {
    return detail::RunningExecutable();
}

std::filesystem::path UserConfigHome() {
    if (std::filesystem::path roaming = detail::RoamingConfigHome(); !roaming.empty())
        return roaming;
    std::filesystem::path path = EnvPath("XDG_CONFIG_HOME");
    return path.empty() ? HomeSubfolder(".config") : path;
}

std::filesystem::path UserDataHome() {
    std::filesystem::path path = EnvPath("XDG_DATA_HOME");
    return path.empty() ? HomeSubfolder(".local/share") : path;
}

std::filesystem::path ResolveIniPath() {
    if (std::filesystem::path named = IniPathOverride(); !named.empty())
        return named;
    return IniPathFor(ExecutablePath());
}

std::filesystem::path IniPathFor(const std::filesystem::path& executable) {
    if (!executable.empty()) {
        std::filesystem::path beside = executable.parent_path() / "murivo.ini";
        if (detail::SettingsFileBelongsBeside(beside))
            return beside;
    }
    std::filesystem::path config = UserConfigHome();
    if (config.empty()) // no HOME at all: the working folder is the only place left
        return std::filesystem::absolute("murivo.ini");
    return config / "murivo" / "murivo.ini";
}

} // namespace murivo
