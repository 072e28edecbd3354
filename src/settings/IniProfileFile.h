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

    // The platform's integer reader: blanks, an optional sign, then leading digits; at most the
    // first 29 characters count and the value wraps modulo 2^32.
    static int ParseInt(std::string_view text);

private:
    void Read();

    std::filesystem::path m_file;
    IniDocument m_doc;
    ProfileError m_error;
    bool m_bReadFailed = false;
};

} // namespace murivo
