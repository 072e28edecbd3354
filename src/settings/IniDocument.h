#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An ini file held as its lines, so that a write changes only the lines it must: comments, other
// sections, key order and unknown lines stay as they were.
class IniDocument {
public:
    // Accepts UTF-8 with or without BOM and UTF-16LE with BOM; CRLF or LF line ends.
    static IniDocument Parse(std::string_view bytes);
    // UTF-8 without BOM, keeping the line end style the file had (LF for a new file).
    std::string Serialize() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::vector<std::string> Keys(std::string_view section) const;
    // Replaces the first occurrence of the key, or appends it at the end of the section's keys,
    // creating the section at the end of the file when it is missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;    // the line as in the file, without its line end
        std::string section; // for a section header: its name
        std::string key;     // for a key line: its name, trimmed
        std::string value;   // for a key line: its value, trimmed
        enum class Kind { Other, Section, Key } kind = Kind::Other;
    };
    static Line ParseLine(std::string text);
    // Index range of the first section of that name: header index and one past its last line.
    bool FindSection(std::string_view section, size_t& header, size_t& end) const;

    std::vector<Line> m_lines;
    bool m_crlf = false;
};
