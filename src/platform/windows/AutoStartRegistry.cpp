#include "platform/windows/AutoStartRegistry.h"

#include <windows.h>

#include "platform/AutoStart.h"

namespace murivo {
namespace {

bool WriteRunValue(HKEY hive, const std::wstring& command) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    wchar_t noClass[] = L"";
    LONG created =
        RegCreateKeyExW(hive, kRunKey, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (created != ERROR_SUCCESS) {
        if (key != nullptr)
            RegCloseKey(key);
        return false;
    }
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    LONG set = RegSetValueExW(key, kRunValue, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

// True when the hive holds no value afterwards (also when it never had one).
bool DeleteRunValue(HKEY hive) {
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(hive, kRunKey, 0, KEY_READ | KEY_WRITE | DELETE, &key);
    if (opened == ERROR_SUCCESS) {
        RegDeleteValueW(key, kRunValue);
    }
    if (key != nullptr)
        RegCloseKey(key);
    // Whatever the open or the delete answered, what counts is whether the value is still there.
    return RegGetValueW(hive, kRunKey, kRunValue, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_FILE_NOT_FOUND;
}

} // namespace

std::wstring AutoStartCommand(const std::filesystem::path& executable) {
    return L"\"" + executable.wstring() + L"\"";
}

AutoStartHive WriteAutoStartValue(const std::wstring& command) {
    if (WriteRunValue(HKEY_LOCAL_MACHINE, command)) {
        DeleteRunValue(HKEY_CURRENT_USER);
        return AutoStartHive::kLocalMachine;
    }
    return WriteRunValue(HKEY_CURRENT_USER, command) ? AutoStartHive::kCurrentUser
                                                     : AutoStartHive::kNone;
}

bool DeleteAutoStartValue() {
    bool machine = DeleteRunValue(HKEY_LOCAL_MACHINE);
    bool user = DeleteRunValue(HKEY_CURRENT_USER);
    return machine && user;
}

} // namespace murivo

namespace murivo {

bool RegisterAutoStart(const std::filesystem::path& executable) {
    // A relative path would be resolved against whatever folder the session starts in.
    if (!executable.is_absolute())
        return false;
    return murivo::WriteAutoStartValue(murivo::AutoStartCommand(executable)) !=
           murivo::AutoStartHive::kNone;
}

bool UnregisterAutoStart() {
    return murivo::DeleteAutoStartValue();
}

} // namespace murivo
