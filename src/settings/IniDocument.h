#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murivo {

// An ini file held as its lines, so that a write changes only the lines it must: comments, other
// sections, key order and unknown lines stay as they were.
//
// The text is kept in one buffer and every line is a place in it; sections and keys are found
// through hash tables built once, so reading or writing a key costs the same in a file of ten
// lines or of millions. Only the first section of a name counts, and in it the first key of a
// name, both compared without ASCII letter case.
class IniDocument {
public:
    // Accepts UTF-8 with or without BOM and UTF-16LE with BOM; CRLF or LF line ends.
    static IniDocument Parse(std::string bytes);
    // UTF-8, keeping the line end style the file had (LF for a new file). A BOM is written only
    // when the first line itself starts like one, so that reading the result sees that line as
    // it was.
    std::string Serialize() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Each key of the section once, in file order (its first spelling), with the value Get gives.
    void VisitEntries(std::string_view section,
                      const std::function<void(std::string_view, std::string_view)>& visit) const;
    std::vector<std::string> Keys(std::string_view section) const;
    // Replaces the first occurrence of the key, or appends it after the section's last non-blank
    // line, creating the section at the end of the file when it is missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    enum class Kind : std::uint8_t { kOther, kSection, kKey };
    // A line is a place in m_text; lines are chained in file order so that an insertion moves
    // nothing. For a section header `name` is its name, for a key line its key, both trimmed.
    struct Line {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint32_t nameBegin = 0; // relative to `begin`
        std::uint32_t nameLength = 0;
        std::uint32_t next = kNone;
        std::uint32_t section = kNone; // for a key line: the section it counts in, if any
        Kind kind = Kind::kOther;
        bool first = false; // the key line Get reads for its name
    };
    struct Section {
        std::uint32_t header = 0;
        std::uint32_t lastNonBlank = 0; // the line a new key goes after
    };

    std::string_view TextOf(const Line& line) const;
    std::string_view NameOf(const Line& line) const;
    std::string_view ValueOf(const Line& line) const;
    std::uint32_t AddLine(std::string_view text);
    void Index(std::uint32_t line, std::uint32_t& section);
    std::uint32_t FindSection(std::string_view name) const;
    std::uint32_t FindKey(std::uint32_t section, std::string_view key) const;
    std::uint32_t FindKey(std::uint32_t section, std::string_view key, std::uint64_t hash) const;
    void InsertSection(std::uint32_t section);
    void InsertKey(std::uint32_t line, std::uint64_t hash);
    void GrowTables();

    std::string m_text;
    std::vector<Line> m_lines;
    std::uint32_t m_first = kNone;
    std::uint32_t m_last = kNone;
    bool m_crlf = false;
    std::vector<Section> m_sections;
    // Open addressing: each slot holds part of the name's hash and a section index or a line
    // index (+1; 0 is empty).
    std::vector<std::uint64_t> m_sectionSlots;
    std::vector<std::uint64_t> m_keySlots;
    std::size_t m_keyCount = 0;
};

} // namespace murivo
