#include "settings/IniProfileFile.h"

#include "settings/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace murivo {

namespace {

bool IsEdgeBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A text the file gives back unchanged: no line break or NUL, and (IniDocument::Parse trims
// values) no blank at either end.
bool KeepsAsItIs(std::string_view text) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    return text.empty() || (!IsEdgeBlank(text.front()) && !IsEdgeBlank(text.back()));
}

bool IsPlainKey(std::string_view key) {
    return !key.empty() && KeepsAsItIs(key) && key.find_first_of("=[") == std::string_view::npos &&
           key.front() != ';' && key.front() != '#';
}

} // namespace

IniProfileFile::IniProfileFile(std::filesystem::path file) : m_file(std::move(file)) {
    Read();
}

void IniProfileFile::Read() {
    std::string bytes;
    m_error = detail::ReadSettingsFile(m_file, kMaxFileSize, bytes);
    m_bReadFailed = static_cast<bool>(m_error);
    if (m_bReadFailed)
        bytes.clear();
    m_doc = IniDocument::Parse(std::move(bytes));
}

int IniProfileFile::ParseInt(std::string_view text) {
    text = text.substr(0, 29);
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value); // two's complement: the same bits GetPrivateProfileIntW returns
}

int IniProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::optional<std::string> value = m_doc.Get(section, key);
    if (!value || value->empty())
        return def;
    return ParseInt(*value);
}

std::string IniProfileFile::GetString(std::string_view section, std::string_view key,
                                      std::string_view def) const {
    std::optional<std::string> value = m_doc.Get(section, key);
    return value ? *value : std::string(def);
}

std::vector<std::string> IniProfileFile::GetKeys(std::string_view section) const {
    return m_doc.Keys(section);
}

void IniProfileFile::VisitEntries(
    std::string_view section,
    const std::function<void(std::string_view, std::string_view)>& visit) const {
    m_doc.VisitEntries(section, visit);
}

bool IniProfileFile::WriteStrings(std::string_view section, const Entries& entries) {
    // What could not be read is never replaced: that would lose it.
    if (m_bReadFailed)
        return false;
    for (const auto& [key, value] : entries) {
        // A line break would split the value into lines IniDocument::Parse takes for other keys,
        // and it would trim blanks at its ends.
        if (!KeepsAsItIs(value) || !IsPlainKey(key)) {
            m_error = {ProfileError::Kind::kBadValue, 0};
            return false;
        }
    }
    IniDocument updated = m_doc;
    for (const auto& [key, value] : entries)
        updated.Set(section, key, value);

    std::filesystem::path target;
    if (const ProfileError refused = detail::SettingsWriteTarget(m_file, target)) {
        m_error = refused;
        return false;
    }
    int error = 0;
    if (!WriteFileAtomically(target, updated.Serialize(), &error)) {
        m_error = {ProfileError::Kind::kWriteFailed, error};
        return false;
    }
    m_doc = std::move(updated);
    m_error = {};
    return true;
}

} // namespace murivo
