#include "platform/windows/Win32ProfileFile.h"

#include <windows.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/windows/WideText.h"

namespace murivo {

namespace {

using murivo::Utf8ToWide;
using murivo::WideToUtf8;

// The reader's answer for an absent key: a value read from the file never holds a line break.
constexpr const wchar_t* kAbsent = L"\n";

// Reads into a buffer that grows until the answer fits. `overhead` is how many characters short
// of the buffer size the functions answer when they had to cut (1 for a value, 2 for a list).
template <typename Read> std::wstring ReadGrowing(Read read, DWORD overhead) {
    std::wstring buffer(1024, L'\0');
    for (;;) {
        DWORD length = read(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length + overhead < buffer.size() || buffer.size() >= (1u << 24)) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

bool SameKeyName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace

Win32ProfileFile::Win32ProfileFile(const std::filesystem::path& file) {
    std::error_code ec;
    m_file = std::filesystem::absolute(file, ec);
    if (ec)
        m_file = file;
}

int Win32ProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::optional<std::wstring> wideSection = Utf8ToWide(section);
    std::optional<std::wstring> wideKey = Utf8ToWide(key);
    if (!wideSection || !wideKey)
        return def;
    UINT value = GetPrivateProfileIntW(wideSection->c_str(), wideKey->c_str(), def, m_file.c_str());
    return static_cast<int>(value); // the same bits: negative values come back as written
}

std::string Win32ProfileFile::GetString(std::string_view section, std::string_view key,
                                        std::string_view def) const {
    std::optional<std::wstring> wideSection = Utf8ToWide(section);
    std::optional<std::wstring> wideKey = Utf8ToWide(key);
    if (!wideSection || !wideKey)
        return std::string(def);
    std::wstring value = ReadGrowing(
        [&](wchar_t* buffer, DWORD size) {
            return GetPrivateProfileStringW(wideSection->c_str(), wideKey->c_str(), kAbsent, buffer,
                                            size, m_file.c_str());
        },
        1);
    // The system would also cut trailing blanks off a default; ours comes back as given.
    if (value == kAbsent)
        return std::string(def);
    return WideToUtf8(value);
}

std::vector<std::string> Win32ProfileFile::GetKeys(std::string_view section) const {
    std::vector<std::string> keys;
    std::optional<std::wstring> wideSection = Utf8ToWide(section);
    if (!wideSection)
        return keys;
    // A null key name asks for the section's key names, each ended by a null character.
    std::wstring list = ReadGrowing(
        [&](wchar_t* buffer, DWORD size) {
            return GetPrivateProfileStringW(wideSection->c_str(), nullptr, L"", buffer, size,
                                            m_file.c_str());
        },
        2);
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'\0', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // The list repeats a name that the section holds twice; the interface gives it once, where
    // it first appears. Sorted by the same comparison, equal names are neighbours, the first one
    // leading: a section of thousands of keys is not compared pair by pair.
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&names](size_t a, size_t b) {
        return CompareStringOrdinal(names[a].c_str(), -1, names[b].c_str(), -1, TRUE) ==
               CSTR_LESS_THAN;
    });
    std::vector<bool> first(names.size(), false);
    for (size_t i = 0; i < order.size(); ++i)
        first[order[i]] = i == 0 || !SameKeyName(names[order[i - 1]], names[order[i]]);
    for (size_t i = 0; i < names.size(); ++i) {
        if (first[i])
            keys.push_back(WideToUtf8(names[i]));
    }
    return keys;
}

bool Win32ProfileFile::EnsureUnicodeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    static constexpr unsigned char kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    bool ok = WriteFile(handle, kBom, sizeof kBom, &written, nullptr) && written == sizeof kBom;
    ok = CloseHandle(handle) && ok;
    if (!ok)
        DeleteFileW(file.c_str());
    return ok;
}

bool Win32ProfileFile::WriteStrings(std::string_view section, const Entries& entries) {
    std::optional<std::wstring> wideSection = Utf8ToWide(section);
    if (!wideSection)
        return false;
    std::vector<std::pair<std::wstring, std::wstring>> wide;
    for (const auto& [key, value] : entries) {
        // The functions would write a line break as it is, turning the rest into other keys.
        if (value.find_first_of("\r\n") != std::string::npos ||
            key.find_first_of("\r\n=[") != std::string::npos || key.empty())
            return false;
        std::optional<std::wstring> wideKey = Utf8ToWide(key);
        std::optional<std::wstring> wideValue = Utf8ToWide(value);
        if (!wideKey || !wideValue)
            return false;
        wide.emplace_back(std::move(*wideKey), std::move(*wideValue));
    }
    if (!EnsureUnicodeFile(m_file))
        return false;
    for (const auto& [key, value] : wide) {
        if (!WritePrivateProfileStringW(wideSection->c_str(), key.c_str(), value.c_str(),
                                        m_file.c_str()))
            return false;
    }
    return true;
}

std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& file) {
    return std::make_unique<Win32ProfileFile>(file);
}

} // namespace murivo
