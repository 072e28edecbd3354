#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

// The registration switches on Windows: the registry script (resource type "REGISTRY", id 103)
// run with the program's AppID, writing or deleting the AppID keys under HKEY_CLASSES_ROOT. The
// program offers no COM classes and carries no type library, so the script is all there is.
namespace murivo {

// The program's AppID, chosen once; never change it, or older registrations are orphaned.
inline constexpr const wchar_t* kComAppId = L"{B50DD55A-F29D-433C-9413-27089F9E03F0}";

// The script resource of `module` (null: the executable) as text; nothing when it is missing.
std::optional<std::wstring> LoadRegistryScript(HMODULE module = nullptr);

// Runs the script of `module` in registration or unregistration mode. The replacements are
// APPID, Module (the executable's path in double quotes) and Module_Raw (the bare path).
bool RunRegistryScript(bool registering, const std::filesystem::path& executable,
                       HMODULE module = nullptr);

} // namespace murivo
