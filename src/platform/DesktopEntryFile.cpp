#include "platform/DesktopEntryFile.h"

#include <system_error>

#include "platform/DesktopEntryExec.h"
#include "settings/AtomicFile.h"

namespace murivo {

std::string FormatDesktopEntry(const DesktopEntries& entries) {
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : entries)
        text += key + "=" + EscapeValue(value) + "\n";
    return text;
}

bool WriteDesktopEntryFile(const std::filesystem::path& file, const DesktopEntries& entries) {
    if (!file.has_filename() || !file.has_parent_path())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    return WriteFileAtomically(file, FormatDesktopEntry(entries));
}

bool RemoveDesktopEntryFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec); // a missing file is no error
    return !ec;
}

} // namespace murivo
