#include "settings/IniLocation.h"

#include <cstdlib>
#include <string>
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
    // Relative XDG base directories are to be ignored.
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeSubfolder(const char* relative) {
    std::filesystem::path home = EnvPath("HOME");
    return home.empty() ? std::filesystem::path() : home / relative;
}

#ifdef _WIN32
// Whether the profile functions could write `file`: it opens for writing, or, when it does not
// exist yet, its folder takes a new file.
bool CanWriteSettingsFile(const std::filesystem::path& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    // A file of our own that the system deletes when it is closed.
    std::filesystem::path probe =
        file.parent_path() / (L".murivo-write-test-" + std::to_wstring(GetCurrentProcessId()));
    handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}
#endif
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
    // Read wide: the narrow environment is in the ANSI code page, which may not hold the name.
    std::wstring appData(32768, L'\0');
    DWORD length = GetEnvironmentVariableW(L"APPDATA", appData.data(), 32768);
    appData.resize(length < 32768 ? length : 0);
    if (!appData.empty() && std::filesystem::path(appData).is_absolute())
        return std::filesystem::path(appData);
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
    return IniPathFor(ExecutablePath());
}

std::filesystem::path IniPathFor(const std::filesystem::path& executable) {
    if (!executable.empty()) {
        std::filesystem::path beside = executable.parent_path() / "murivo.ini";
#ifdef _WIN32
        if (CanWriteSettingsFile(beside))
            return beside;
#else
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside, ec))
            return beside;
#endif
    }
    std::filesystem::path config = UserConfigHome();
    if (config.empty()) // no HOME at all: the working folder is the only place left
        return std::filesystem::absolute("murivo.ini");
    return config / "murivo" / "murivo.ini";
}

} // namespace murivo
