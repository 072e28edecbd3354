#pragma once

#include <filesystem>
#include <string>

#include "settings/ProfileFile.h"

namespace murivo {

// The profile layer on the system's own profile functions (GetPrivateProfileIntW,
// GetPrivateProfileStringW, WritePrivateProfileStringW), with UTF-8 texts on our side.
//
// Those functions write one key per call and rewrite the file each time, so WriteStrings is not
// atomic: when a write fails partway (disk full, file locked by another program), the keys
// before it are in the file. Values that the file cannot hold (line breaks, text that is not
// UTF-8) are refused before anything is written.
//
// A file those functions create is in the ANSI code page, which turns text outside it (a Korean
// folder on a Western system) into "?". So a file that does not exist yet is first created
// holding only the UTF-16LE byte order mark; the functions then keep it in UTF-16LE. A file that
// exists is read and written in whatever encoding it has.
class Win32ProfileFile : public ProfileFile {
public:
    explicit Win32ProfileFile(const std::filesystem::path& file);

    int GetInt(std::string_view section, std::string_view key, int def) const override;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const override;
    std::vector<std::string> GetKeys(std::string_view section) const override;
    bool WriteStrings(std::string_view section, const Entries& entries) override;

    // Creates `file` (and its folders) holding just the UTF-16LE byte order mark, unless it
    // exists. False when it neither existed nor could be created.
    static bool EnsureUnicodeFile(const std::filesystem::path& file);

private:
    std::filesystem::path m_file; // absolute: a bare name would be looked up in the system folder
};

} // namespace murivo
