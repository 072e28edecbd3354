#include "settings/IniProfileFile.h"

#include "settings/AtomicFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

CIniProfileFile::CIniProfileFile(std::filesystem::path file) : m_file(std::move(file)) {
    std::ifstream in(m_file, std::ios::binary);
    if (in) {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_doc = IniDocument::Parse(bytes);
    }
}

int CIniProfileFile::ParseInt(std::string_view text) {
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
    return static_cast<int>(value); // two's complement: the same bits the platform returns
}

int CIniProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::optional<std::string> value = m_doc.Get(section, key);
    if (!value || value->empty())
        return def;
    return ParseInt(*value);
}

std::string CIniProfileFile::GetString(std::string_view section, std::string_view key,
                                       std::string_view def) const {
    std::optional<std::string> value = m_doc.Get(section, key);
    return value ? *value : std::string(def);
}

std::vector<std::string> CIniProfileFile::GetKeys(std::string_view section) const {
    return m_doc.Keys(section);
}

bool CIniProfileFile::WriteStrings(std::string_view section, const Entries& entries) {
    IniDocument updated = m_doc;
    for (const auto& [key, value] : entries) {
        // A line break would split the value into lines the reader takes for other keys.
        if (value.find_first_of("\r\n") != std::string::npos ||
            key.find_first_of("\r\n=[") != std::string::npos)
            return false;
        updated.Set(section, key, value);
    }
    std::error_code ec;
    std::filesystem::path target = m_file;
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path resolved = std::filesystem::canonical(target, ec);
        if (!ec)
            target = resolved; // keep the link; replace the file it points to
    }
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    if (!WriteFileAtomically(target, updated.Serialize()))
        return false;
    m_doc = std::move(updated);
    return true;
}

#ifndef MURIVO_NATIVE_WIN32_PROFILE
std::unique_ptr<CProfileFile> OpenProfileFile(const std::filesystem::path& file) {
    return std::make_unique<CIniProfileFile>(file);
}
#endif
