#include "settings/IniLocation.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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
    // The base directory specification says relative values are to be ignored.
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

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    buffer.resize(length);
    return std::filesystem::path(buffer);
#else
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#endif
}

std::filesystem::path UserConfigHome() {
#ifdef _WIN32
    std::filesystem::path appData = EnvPath("APPDATA");
    if (!appData.empty())
        return appData;
#endif
    std::filesystem::path path = EnvPath("XDG_CONFIG_HOME");
    return path.empty() ? HomeSubfolder(".config") : path;
}

std::filesystem::path UserDataHome() {
    std::filesystem::path path = EnvPath("XDG_DATA_HOME");
    return path.empty() ? HomeSubfolder(".local/share") : path;
}

std::filesystem::path ResolveIniPath() {
    if (!Override().empty())
        return std::filesystem::absolute(Override());
    std::filesystem::path exe = ExecutablePath();
    if (!exe.empty()) {
        std::filesystem::path beside = exe.parent_path() / "murivo.ini";
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside, ec))
            return beside;
    }
    std::filesystem::path config = UserConfigHome();
    if (config.empty()) // no HOME at all: the working folder is the only place left
        return std::filesystem::absolute("murivo.ini");
    return config / "murivo" / "murivo.ini";
}

} // namespace murivo
