#pragma once

#include <filesystem>
#include <string>

// The autostart record on Windows: the string value "Murivo" under the Run key, machine-wide when
// the program may write there, else for the current user (the manifest asks for the invoker's
// rights, so without elevation HKEY_LOCAL_MACHINE is read-only).
namespace murivo {

inline constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValue = L"Murivo";

enum class AutoStartHive { kNone, kLocalMachine, kCurrentUser };

// The command the Run value holds: the path in double quotes, so that the system cannot take
// the text before a blank for the program (C:\Program.exe for C:\Program Files\...).
std::wstring AutoStartCommand(const std::filesystem::path& executable);

// Writes the value under HKEY_LOCAL_MACHINE, or under HKEY_CURRENT_USER when that fails, and
// says which one holds it now. After a machine-wide write a per-user copy is removed, so that
// the program is not started twice.
AutoStartHive WriteAutoStartValue(const std::wstring& command);

// Deletes the value from both hives. True when neither holds it afterwards.
bool DeleteAutoStartValue();

} // namespace murivo
