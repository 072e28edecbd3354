#include "platform/DesktopEntryFile.h"

#include <system_error>

#include "platform/DesktopEntryExec.h"
#include "settings/AtomicFile.h"
#include "text/Utf8.h"

namespace murivo {

std::string FormatDesktopEntry(const DesktopEntries& entries) {
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : entries)
        text += key + "=" + EscapeValue(value) + "\n";
    return text;
}

bool WriteDesktopEntryFile(const std::filesystem::path& file, const DesktopEntries& entries) {
    return WriteDesktopEntryText(file, FormatDesktopEntry(entries));
}

bool WriteDesktopEntryText(const std::filesystem::path& file, const std::string& text) {
    if (!file.has_filename() || !file.has_parent_path())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    return WriteFileAtomically(file, text);
}

bool WriteProgramEntry(const std::filesystem::path& file, const std::filesystem::path& executable,
                       const std::vector<std::string>& arguments, const DesktopEntries& more) {
    const std::string exe = executable.string();
    if (!executable.is_absolute() || !IsUtf8(exe))
        return false;
    std::string command = QuoteArgument(exe);
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument))
            return false;
        command += " " + QuoteArgument(argument);
    }
    DesktopEntries entries{
        {"Type", "Application"}, {"Name", "Murivo"},
        {"Exec", command},       {"Icon", std::string(kDesktopAppId)},
        {"Terminal", "false"},
    };
    entries.insert(entries.end(), more.begin(), more.end());
    return WriteDesktopEntryFile(file, entries);
}

bool RemoveDesktopEntryFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec); // a missing file is no error
    return !ec;
}

} // namespace murivo
