#pragma once

#include "settings/IniDocument.h"
#include "settings/ProfileFile.h"

namespace murivo {

// The profile layer on our own ini parser: the file is read once when opened, and each write
// commits the whole file atomically (temporary file in the same folder, flush, rename).
//
// Only a regular file (or a link to one) is read, without blocking and up to kMaxFileSize; a file
// that exists but cannot be read reads as empty and is never replaced. A write goes to the file
// a link points to, and only when this user may write that file itself.
class IniProfileFile : public ProfileFile {
public:
    // Far more than any settings file holds; a bigger one is taken for a mistake.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    explicit IniProfileFile(std::filesystem::path file);

    int GetInt(std::string_view section, std::string_view key, int def) const override;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const override;
    std::vector<std::string> GetKeys(std::string_view section) const override;
    void VisitEntries(
        std::string_view section,
        const std::function<void(std::string_view, std::string_view)>& visit) const override;
    bool WriteStrings(std::string_view section, const Entries& entries) override;
    ProfileError LastError() const override { return m_error; }

    // GetPrivateProfileIntW's reading: blanks, an optional sign, then leading digits; at most the
    // first 29 characters count and the value wraps modulo 2^32.
    static int ParseInt(std::string_view text);

private:
    void Read();

    std::filesystem::path m_file;
    IniDocument m_doc;
    ProfileError m_error;
    bool m_bReadFailed = false;
};

namespace detail {
// The system's side of IniProfileFile, one per system (platform/<os>/IniFileAccess.cpp).
// Reads the whole file into `bytes` when it is a regular file of at most `maxSize` bytes; a file
// that is not there reads as empty without an error.
ProfileError ReadSettingsFile(const std::filesystem::path& file, std::size_t maxSize,
                              std::string& bytes);
// The file a write of `file` replaces (where a link points), once its folder is there; an error
// when it may not be written.
ProfileError SettingsWriteTarget(const std::filesystem::path& file, std::filesystem::path& target);
} // namespace detail

} // namespace murivo
