#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murivo {

// Why a profile file could not be read, or why a write was refused or failed.
struct ProfileError {
    enum class Kind {
        kNone,
        kNotAFile,    // a folder, a device, a pipe or a socket
        kUnreadable,  // exists but cannot be read (permissions, I/O error)
        kTooLarge,    // bigger than any settings file can sensibly be
        kReadOnly,    // the file itself may not be written by this user
        kBadValue,    // a value the file cannot hold as it is (line break, NUL, edge blanks)
        kWriteFailed, // the new file could not be written or put in place
    };
    Kind kind = Kind::kNone;
    int systemError = 0; // errno (or the system's error code) when a call failed, else 0
    explicit operator bool() const { return kind != Kind::kNone; }
};

// The reason in plain English, for the terminal: "cannot be read: Permission denied".
std::string DescribeProfileError(const ProfileError& error);

// A profile (ini) file as the settings store sees it: integer and string reads, the key names of a
// section, and one write of several keys at once. Section and key names match case-insensitively.
// Texts are UTF-8 on Windows; on Linux they are the bytes of the file, so a folder name that is not
// valid UTF-8 survives a round trip.
class ProfileFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    virtual ~ProfileFile() = default;

    // Sign and leading digits, like GetPrivateProfileIntW: "12abc" is 12, "abc" is 0, an
    // absent or empty value gives `def`. Digits past the 32-bit range wrap modulo 2^32.
    virtual int GetInt(std::string_view section, std::string_view key, int def) const = 0;
    virtual std::string GetString(std::string_view section, std::string_view key,
                                  std::string_view def) const = 0;
    // Key names of the section in file order, first occurrence of each name only.
    virtual std::vector<std::string> GetKeys(std::string_view section) const = 0;
    // Each of those keys with its value (as GetString gives it), one call each, in file order.
    virtual void VisitEntries(
        std::string_view section,
        const std::function<void(std::string_view key, std::string_view value)>& visit) const {
        for (const std::string& key : GetKeys(section))
            visit(key, GetString(section, key, ""));
    }
    // Writes every entry into the section as if each were written on its own, in order, but
    // commits the file once. Returns false, leaving the file untouched, when it cannot be written.
    // A file that exists but could not be read is never replaced: the write fails.
    virtual bool WriteStrings(std::string_view section, const Entries& entries) = 0;
    // What went wrong reading the file when it was opened, or in the last failed write.
    virtual ProfileError LastError() const { return {}; }
};

// The profile layer this build uses for a settings file.
std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& file);

} // namespace murivo
