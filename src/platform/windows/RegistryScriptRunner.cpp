#include "platform/windows/RegistryScriptRunner.h"

#include <windows.h>

namespace murivo {
namespace {

HKEY HiveKey(const std::wstring& hive) {
    if (hive == L"HKEY_CLASSES_ROOT")
        return HKEY_CLASSES_ROOT;
    if (hive == L"HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    if (hive == L"HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    return nullptr;
}

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool CreateKey(HKEY parent, const RegistryScriptKey& key) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = !key.defaultValue || SetString(handle, nullptr, *key.defaultValue);
    for (const auto& [name, value] : key.values)
        ok = ok && SetString(handle, name.c_str(), value);
    for (const RegistryScriptKey& subkey : key.subkeys)
        ok = ok && CreateKey(handle, subkey);
    RegCloseKey(handle);
    return ok;
}

bool RemoveKey(HKEY parent, const RegistryScriptKey& key) {
    HKEY handle = nullptr;
    LONG opened = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, &handle);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const RegistryScriptKey& subkey : key.subkeys)
        ok = RemoveKey(handle, subkey) && ok;
    if (key.noRemove) {
        for (const auto& [name, value] : key.values) {
            LONG deleted = RegDeleteValueW(handle, name.c_str());
            ok = ok && (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND);
        }
    }
    RegCloseKey(handle);
    if (key.noRemove)
        return ok;
    // Refused while the key has subkeys, which are then not the script's.
    LONG deleted = RegDeleteKeyW(parent, key.name.c_str());
    return ok && (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND);
}

} // namespace

bool RegisterScript(const RegistryScript& script) {
    for (const RegistryScriptRoot& root : script.Roots()) {
        HKEY hive = HiveKey(root.hive);
        if (hive == nullptr)
            return false;
        for (const RegistryScriptKey& key : root.keys) {
            if (!CreateKey(hive, key))
                return false;
        }
    }
    return true;
}

bool UnregisterScript(const RegistryScript& script) {
    bool ok = true;
    for (const RegistryScriptRoot& root : script.Roots()) {
        HKEY hive = HiveKey(root.hive);
        if (hive == nullptr)
            return false;
        for (const RegistryScriptKey& key : root.keys)
            ok = RemoveKey(hive, key) && ok;
    }
    return ok;
}

} // namespace murivo
