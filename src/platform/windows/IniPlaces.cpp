#include "settings/IniLocation.h"

#include <string>
#include <windows.h>

namespace murivo {

namespace {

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

} // namespace

namespace detail {

std::filesystem::path RunningExecutable() {
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::filesystem::path RoamingConfigHome() {
    // Read wide: the narrow environment is in the ANSI code page, which may not hold the name.
    std::wstring appData(32768, L'\0');
    DWORD length = GetEnvironmentVariableW(L"APPDATA", appData.data(), 32768);
    appData.resize(length < 32768 ? length : 0);
    if (!appData.empty() && std::filesystem::path(appData).is_absolute())
        return std::filesystem::path(appData);
    return {};
}

// The file belongs beside the executable whenever the program may write it there.
bool SettingsFileBelongsBeside(const std::filesystem::path& file) {
    return CanWriteSettingsFile(file);
}

} // namespace detail

} // namespace murivo
