#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A profile (ini) file as the settings store sees it: integer and string reads, the key names of a
// section, and one write of several keys at once. Section and key names match case-insensitively.
// Texts are UTF-8 on Windows; on Linux they are the bytes of the file, so a folder name that is not
// valid UTF-8 survives a round trip.
class CProfileFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    virtual ~CProfileFile() = default;

    // Sign and leading digits, like the platform's integer reader: "12abc" is 12, "abc" is 0, an
    // absent or empty value gives `def`. Digits past the 32-bit range wrap modulo 2^32.
    virtual int GetInt(std::string_view section, std::string_view key, int def) const = 0;
    virtual std::string GetString(std::string_view section, std::string_view key,
                                  std::string_view def) const = 0;
    // Key names of the section in file order, first occurrence of each name only.
    virtual std::vector<std::string> GetKeys(std::string_view section) const = 0;
    // Writes every entry into the section as if each were written on its own, in order, but
    // commits the file once. Returns false, leaving the file untouched, when it cannot be written.
    virtual bool WriteStrings(std::string_view section, const Entries& entries) = 0;
};

// The profile layer this build uses for a settings file.
std::unique_ptr<CProfileFile> OpenProfileFile(const std::filesystem::path& file);
