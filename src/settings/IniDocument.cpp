#include "settings/IniDocument.h"

#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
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
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            uint32_t low =
                static_cast<uint8_t>(bytes[i + 2]) | (static_cast<uint8_t>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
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

} // namespace

IniDocument::Line IniDocument::ParseLine(std::string text) {
    Line line;
    std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            line.kind = Line::Kind::Section;
            line.section = Trim(std::string_view(trimmed).substr(1, close - 1));
        }
    } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') {
        size_t eq = trimmed.find('=');
        if (eq != std::string::npos) {
            line.kind = Line::Kind::Key;
            line.key = Trim(std::string_view(trimmed).substr(0, eq));
            line.value = Trim(std::string_view(trimmed).substr(eq + 1));
        }
    }
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        text = Utf16LeToUtf8(bytes.substr(2));
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = std::string(bytes.substr(3));
    } else {
        text = std::string(bytes);
    }

    IniDocument doc;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r') {
            --end;
            doc.m_crlf = true;
        }
        doc.m_lines.push_back(ParseLine(text.substr(start, end - start)));
        start = next;
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    const char* eol = m_crlf ? "\r\n" : "\n";
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += eol;
    }
    return out;
}

bool IniDocument::FindSection(std::string_view section, size_t& header, size_t& end) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].section, section)) {
            header = i;
            end = i + 1;
            while (end < m_lines.size() && m_lines[end].kind != Line::Kind::Section)
                ++end;
            return true;
        }
    }
    return false;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    size_t header = 0;
    size_t end = 0;
    if (!FindSection(section, header, end))
        return std::nullopt;
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].key, key))
            return m_lines[i].value;
    }
    return std::nullopt;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    size_t header = 0;
    size_t end = 0;
    if (!FindSection(section, header, end))
        return keys;
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind != Line::Kind::Key)
            continue;
        bool seen = false;
        for (const std::string& known : keys)
            seen = seen || SameName(known, m_lines[i].key);
        if (!seen)
            keys.push_back(m_lines[i].key);
    }
    return keys;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    size_t header = 0;
    size_t end = 0;
    if (!FindSection(section, header, end)) {
        m_lines.push_back(ParseLine("[" + std::string(section) + "]"));
        m_lines.push_back(ParseLine(text));
        return;
    }
    size_t insertAt = header + 1;
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].key, key)) {
            // Keep the spelling the file already uses for the key.
            m_lines[i] = ParseLine(m_lines[i].key + "=" + std::string(value));
            return;
        }
        if (!Trim(m_lines[i].text).empty())
            insertAt = i + 1; // after the section's last non-blank line
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), ParseLine(text));
}
