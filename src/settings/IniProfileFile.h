#pragma once

#include "settings/IniDocument.h"
#include "settings/ProfileFile.h"

// The profile layer on our own ini parser: the file is read once when opened, and each write
// commits the whole file atomically (temporary file in the same folder, flush, rename).
class CIniProfileFile : public CProfileFile {
public:
    explicit CIniProfileFile(std::filesystem::path file);

    int GetInt(std::string_view section, std::string_view key, int def) const override;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const override;
    std::vector<std::string> GetKeys(std::string_view section) const override;
    bool WriteStrings(std::string_view section, const Entries& entries) override;

    // The platform's integer reader: blanks, an optional sign, then leading digits; at most the
    // first 29 characters count and the value wraps modulo 2^32.
    static int ParseInt(std::string_view text);

private:
    std::filesystem::path m_file;
    IniDocument m_doc;
};
