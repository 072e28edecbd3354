/*
 * Reads INI text into one buffer in which each line is a place, with the lines chained by index in
 * file order, so an edit repoints or relinks a line without moving other text. Parse cuts the
 * lines and passes each to Index, which notes its kind and name and enters first occurrences in
 * two hash tables, one for sections and one for the keys of all sections. Lookups go through these
 * tables, while Serialize and VisitEntries follow the chain. Set appends its text to the buffer
 * and leaves replaced text there unused.
 */
#include "settings/IniDocument.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace murivo {

namespace {

// Keep this set equal to the blanks CheckFolderName refuses: a folder name with some other trimmed
// character at its end would pass there and read back shorter. CR is not in it, so a line ending
// in two CRs and a LF keeps one CR.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Narrows [begin, end) of `text` to its part without leading and trailing blanks.
void TrimRange(std::string_view text, size_t& begin, size_t& end) {
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    TrimRange(text, begin, end);
    return text.substr(begin, end - begin);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare case-insensitively in ASCII; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// Picks the shortest form for the code point: U+20AC lies in the three-byte range and gives E2 82
// AC. Surrogates are not checked here; Utf16LeToUtf8 replaces them first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An odd last byte is dropped. Each unit is joined low byte first, whatever the byte order of
    // the machine.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            uint32_t low =
                static_cast<uint8_t>(bytes[i + 2]) | (static_cast<uint8_t>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // step skips the low half. A high half without a partner falls through to the
                // replacement, and the unit after it is then read on its own.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000)
            unit = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        AppendUtf8(out, unit);
    }
    return out;
}

// FNV-1a over the lowercased name from a per-process seed, then a final mix: names that differ
// only in letter case hash alike, and no fixed set of names collides in every run.
std::uint64_t HashName(std::string_view name, std::uint64_t salt) {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    // Section names use salt 0 and keys use their section's index + 1, so a key name repeated in
    // many sections spreads over the shared table instead of forming one long run of probes.
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed ^ (salt * 0x9E3779B97F4A7C15ull);
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(AsciiLower(c));
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The result must be a power of two, because probes wrap with size - 1 as a mask. It is at least
// twice the entries: 8 entries get 16 slots, 9 get 32.
size_t TableSizeFor(size_t entries) {
    size_t size = 16;
    while (size < entries * 2)
        size *= 2;
    return size;
}

bool StartsLikeByteOrderMark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" || text.substr(0, 2) == "\xFF\xFE";
}

} // namespace

// The view points into m_text, so it must not be used after text has been appended.
std::string_view IniDocument::TextOf(const Line& line) const {
    return std::string_view(m_text).substr(line.begin, line.length);
}

std::string_view IniDocument::NameOf(const Line& line) const {
    return TextOf(line).substr(line.nameBegin, line.nameLength);
}

// Appends a line holding `text` at the end of m_text; the caller chains and indexes it.
std::uint32_t IniDocument::AddLine(std::string_view text) {
    Line line;
    line.begin = static_cast<std::uint32_t>(m_text.size());
    m_text.append(text);
    line.length = static_cast<std::uint32_t>(text.size());
    m_lines.push_back(line);
    return static_cast<std::uint32_t>(m_lines.size() - 1);
}

namespace {
// The kind of a line and where its name lies: a header "[name]" (anything may follow the ']'),
// or "key=value" unless it starts with ';' or '#'; both after leading blanks.
struct ParsedLine {
    bool section = false;
    bool key = false;
    size_t nameBegin = 0;
    size_t nameEnd = 0;
};

ParsedLine ParseLineText(std::string_view text) {
    ParsedLine parsed;
    size_t begin = 0;
    size_t end = text.size();
    TrimRange(text, begin, end);
    if (begin == end)
        return parsed;
    if (text[begin] == '[') {
        // A '[' without a ']' makes the line neither a header nor a key, even if it holds a '=',
        // as in "[a=b".
        size_t close = text.find(']', begin);
        if (close != std::string_view::npos && close < end) {
            parsed.section = true;
            parsed.nameBegin = begin + 1;
            parsed.nameEnd = close;
        }
    } else if (text[begin] != ';' && text[begin] != '#') {
        // The first '=' ends the name: "a = b = c" is key "a" with value "b = c", and "=x" is a
        // key with an empty name.
        size_t eq = text.find('=', begin);
        if (eq != std::string_view::npos && eq < end) {
            parsed.key = true;
            parsed.nameBegin = begin;
            parsed.nameEnd = eq;
        }
    }
    TrimRange(text, parsed.nameBegin, parsed.nameEnd);
    return parsed;
}
} // namespace

// Parses line `index` and enters it in the tables; `section` is the section the lines read so
// far count in (kNone before the first header and inside a repeated section).
void IniDocument::Index(std::uint32_t index, std::uint32_t& section) {
    Line& line = m_lines[index];
    const std::string_view text = TextOf(line);
    const ParsedLine parsed = ParseLineText(text);
    line.nameBegin = static_cast<std::uint32_t>(parsed.nameBegin);
    line.nameLength = static_cast<std::uint32_t>(parsed.nameEnd - parsed.nameBegin);
    line.kind = parsed.section ? Kind::kSection : parsed.key ? Kind::kKey : Kind::kOther;
    if (line.kind == Kind::kSection) {
        section = FindSection(NameOf(line));
        if (section == kNone) {
            m_sections.push_back(Section{index, index});
            section = static_cast<std::uint32_t>(m_sections.size() - 1);
            InsertSection(section);
        } else {
            section = kNone; // only the first section of a name is read
        }
        return;
    }
    if (section == kNone)
        return;
    // Comment lines count as well, so Set adds a key below them but above the blank lines that end
    // the section.
    if (!Trim(text).empty())
        m_sections[section].lastNonBlank = index;
    if (line.kind == Kind::kKey) {
        line.section = section;
        const std::uint64_t hash = HashName(NameOf(line), section + 1ull);
        // A later key of the same name stays in the text but gets no table entry and no `first`
        // mark, so Get and VisitEntries pass over it.
        if (FindKey(section, NameOf(line), hash) == kNone) {
            line.first = true;
            InsertKey(index, hash);
        }
    }
}

namespace {
// A slot holds the upper half of the name's hash and the entry's index + 1 (0: empty), so a
// probe that meets another name rarely has to look at its text.
constexpr std::uint64_t SlotOf(std::uint64_t hash, std::uint32_t entry) {
    return (hash & 0xFFFFFFFF00000000ull) | (entry + 1ull);
}
constexpr bool TagMatches(std::uint64_t slot, std::uint64_t hash) {
    return ((slot ^ hash) & 0xFFFFFFFF00000000ull) == 0;
}
// The cast drops the hash half: hash 0xAABBCCDD11223344 with entry 6 is stored as
// 0xAABBCCDD00000007 and gives back 6. The + 1 keeps entry 0 from looking like an empty slot.
constexpr std::uint32_t EntryOf(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot) - 1;
}

// Linear probing without a test for an equal name; Index looks the name up before inserting. The
// table must have an empty slot, or the loop would not end.
void Place(std::vector<std::uint64_t>& slots, std::uint64_t hash, std::uint32_t entry) {
    const size_t mask = slots.size() - 1;
    size_t slot = hash & mask;
    while (slots[slot] != 0)
        slot = (slot + 1) & mask;
    slots[slot] = SlotOf(hash, entry);
}
} // namespace

std::uint32_t IniDocument::FindSection(std::string_view name) const {
    // A document that did not come from Parse has no table yet, and size() - 1 would wrap around.
    if (m_sectionSlots.empty())
        return kNone;
    const std::uint64_t hash = HashName(name, 0);
    const size_t mask = m_sectionSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_sectionSlots[slot];
        if (entry == 0)
            return kNone;
        // Equal tags do not prove equal names, so the text is compared as well.
        if (TagMatches(entry, hash) &&
            SameName(NameOf(m_lines[m_sections[EntryOf(entry)].header]), name))
            return EntryOf(entry);
    }
}

std::uint32_t IniDocument::FindKey(std::uint32_t section, std::string_view key) const {
    return FindKey(section, key, HashName(key, section + 1ull));
}

std::uint32_t IniDocument::FindKey(std::uint32_t section, std::string_view key,
                                   std::uint64_t hash) const {
    if (m_keySlots.empty())
        return kNone;
    const size_t mask = m_keySlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_keySlots[slot];
        if (entry == 0)
            return kNone;
        if (!TagMatches(entry, hash))
            continue;
        const Line& line = m_lines[EntryOf(entry)];
        // One table serves all sections, so the section must match too.
        if (line.section == section && SameName(NameOf(line), key))
            return EntryOf(entry);
    }
}

void IniDocument::InsertSection(std::uint32_t section) {
    if ((m_sections.size()) * 2 > m_sectionSlots.size())
        GrowTables();
    Place(m_sectionSlots, HashName(NameOf(m_lines[m_sections[section].header]), 0), section);
}

void IniDocument::InsertKey(std::uint32_t line, std::uint64_t hash) {
    // Growing before more than half the slots are taken guarantees the empty slot at which FindKey
    // stops. The ninth key turns 16 slots into 32.
    if ((m_keyCount + 1) * 2 > m_keySlots.size())
        GrowTables();
    Place(m_keySlots, hash, line);
    ++m_keyCount;
}

// Rebuilds both tables at twice the room they need.
void IniDocument::GrowTables() {
    m_sectionSlots.assign(TableSizeFor(m_sections.size() + 1), 0);
    for (size_t s = 0; s < m_sections.size(); ++s)
        Place(m_sectionSlots, HashName(NameOf(m_lines[m_sections[s].header]), 0),
              static_cast<std::uint32_t>(s));
    // The old slots serve as the list of indexed keys. They hold only the upper half of each hash,
    // while the position comes from the lower bits, so the hash is computed again from the name.
    std::vector<std::uint64_t> old;
    old.swap(m_keySlots);
    m_keySlots.assign(TableSizeFor(m_keyCount + 1), 0);
    for (std::uint64_t entry : old) {
        if (entry == 0)
            continue;
        const Line& line = m_lines[EntryOf(entry)];
        Place(m_keySlots, HashName(NameOf(line), line.section + 1ull), EntryOf(entry));
    }
}

IniDocument IniDocument::Parse(std::string bytes) {
    IniDocument doc;
    size_t start = 0;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        doc.m_text = Utf16LeToUtf8(std::string_view(bytes).substr(2));
        // Frees the UTF-16 source before the tables are allocated.
        std::string().swap(bytes);
    } else {
        // The mark stays in m_text but outside the first line, so it does not become part of a
        // name.
        if (bytes.size() >= 3 && std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF")
            start = 3;
        doc.m_text = std::move(bytes);
    }
    // Places are 32-bit; IniProfileFile never hands over that much (it refuses files over
    // kMaxFileSize, 64 MiB).
    if (doc.m_text.size() >= kNone)
        doc.m_text.clear();
    const std::string& text = doc.m_text;

    // One allocation for the lines and the key table: count the lines first.
    size_t lines = 1;
    // "a\nb" has one '\n' and two lines. After a final '\n' the count is one too high, which
    // merely reserves a little more.
    for (const char* p = text.data() + start;
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))); ++p)
        ++lines;
    doc.m_lines.reserve(lines);
    doc.m_keySlots.assign(TableSizeFor(lines), 0);
    doc.m_sectionSlots.assign(TableSizeFor(1), 0);

    std::uint32_t section = kNone;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        // A single line ending in CR is enough to make Serialize end every line with CRLF, so
        // mixed endings come out uniform.
        if (end > start && text[end - 1] == '\r') {
            --end;
            doc.m_crlf = true;
        }
        Line line;
        line.begin = static_cast<std::uint32_t>(start);
        line.length = static_cast<std::uint32_t>(end - start);
        doc.m_lines.push_back(line);
        const auto index = static_cast<std::uint32_t>(doc.m_lines.size() - 1);
        if (doc.m_last == kNone)
            doc.m_first = index;
        else
            doc.m_lines[doc.m_last].next = index;
        doc.m_last = index;
        doc.Index(index, section);
        start = next;
    }
    return doc;
}

// A last line that had no line ending gets one here, and text read as UTF-16 comes out as UTF-8.
std::string IniDocument::Serialize() const {
    const std::string_view eol = m_crlf ? "\r\n" : "\n";
    std::string out;
    size_t size = 3;
    for (std::uint32_t i = m_first; i != kNone; i = m_lines[i].next)
        size += m_lines[i].length + eol.size();
    out.reserve(size);
    // Parse strips one mark from the start. When the first line itself begins with such bytes, a
    // UTF-8 mark is put before them; otherwise the next Parse would strip them or take the file
    // for UTF-16.
    if (m_first != kNone && StartsLikeByteOrderMark(TextOf(m_lines[m_first])))
        out += "\xEF\xBB\xBF";
    for (std::uint32_t i = m_first; i != kNone; i = m_lines[i].next) {
        out += TextOf(m_lines[i]);
        out += eol;
    }
    return out;
}

// For key lines only: without a '=' the position is npos, npos + 1 wraps to 0 and the whole line
// would be returned. The search starts after the name because blanks may stand before the '='.
std::string_view IniDocument::ValueOf(const Line& line) const {
    const std::string_view text = TextOf(line);
    const size_t eq = text.find('=', line.nameBegin + line.nameLength);
    return Trim(text.substr(eq + 1));
}

// A key with nothing after its '=' gives an empty string, unlike a missing key or section, which
// gives nullopt.
std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const std::uint32_t s = FindSection(section);
    const std::uint32_t k = s == kNone ? kNone : FindKey(s, key);
    if (k == kNone)
        return std::nullopt;
    return std::string(ValueOf(m_lines[k]));
}

void IniDocument::VisitEntries(
    std::string_view section,
    const std::function<void(std::string_view, std::string_view)>& visit) const {
    const std::uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    // Follows the chain because Set stores added lines at the end of m_lines, whatever their place
    // in the file. The walk stops at the next header, so a repeated section further down is not
    // visited. The views lead into m_text: `visit` must copy what it keeps and must not change the
    // document.
    for (std::uint32_t i = m_lines[m_sections[s].header].next;
         i != kNone && m_lines[i].kind != Kind::kSection; i = m_lines[i].next) {
        if (m_lines[i].kind == Kind::kKey && m_lines[i].first)
            visit(NameOf(m_lines[i]), ValueOf(m_lines[i]));
    }
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    VisitEntries(section,
                 [&keys](std::string_view key, std::string_view) { keys.emplace_back(key); });
    return keys;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    std::uint32_t s = FindSection(section);
    if (s == kNone) {
        // Indexing the header line sets `current` to the new section, and the key line that
        // follows is then entered in it. The order of the two matters.
        std::uint32_t current = kNone;
        for (const std::string& added : {"[" + std::string(section) + "]", text}) {
            const std::uint32_t index = AddLine(added);
            if (m_last == kNone)
                m_first = index;
            else
                m_lines[m_last].next = index;
            m_last = index;
            Index(index, current);
        }
        return;
    }
    const std::uint32_t k = FindKey(s, key);
    if (k != kNone) {
        // Keep the spelling the file already uses for the key.
        const std::string replaced = std::string(NameOf(m_lines[k])) + "=" + std::string(value);
        // The line keeps its index, so the chain and the key table stay valid. Blanks before the
        // name are dropped, hence nameBegin 0, and nameLength still fits because the name is
        // copied unchanged.
        const std::uint32_t at = static_cast<std::uint32_t>(m_text.size());
        m_text += replaced;
        Line& line = m_lines[k];
        line.begin = at;
        line.length = static_cast<std::uint32_t>(replaced.size());
        line.nameBegin = 0;
        return;
    }
    const std::uint32_t index = AddLine(text);
    // For "[A]", "x=1", a blank line and "[B]", a new key of A goes right after "x=1". Index then
    // makes it the last nonblank line, so the next added key follows it.
    const std::uint32_t after = m_sections[s].lastNonBlank;
    m_lines[index].next = m_lines[after].next;
    m_lines[after].next = index;
    // Without this, a section added later would be linked behind the old last line and cut the new
    // one out of the chain.
    if (m_last == after)
        m_last = index;
    Index(index, s);
}

} // namespace murivo
