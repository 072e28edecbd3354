#include "settings/IniProfileFile.h"

#include "settings/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace murivo {

namespace {

bool IsEdgeBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A text the file gives back unchanged: no line break or NUL, and (the reader trims) no blank at
// either end.
bool KeepsAsItIs(std::string_view text) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    return text.empty() || (!IsEdgeBlank(text.front()) && !IsEdgeBlank(text.back()));
}

bool IsPlainKey(std::string_view key) {
    return !key.empty() && KeepsAsItIs(key) && key.find_first_of("=[") == std::string_view::npos &&
           key.front() != ';' && key.front() != '#';
}

#ifndef _WIN32
// The file a write must replace: `file` itself, or the end of the chain of links it starts.
// A dangling link gives the path it points to, so the write creates its target.
bool ResolveLinks(const std::filesystem::path& file, std::filesystem::path& target, int& error) {
    target = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(4096, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        const std::filesystem::path next(link);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    error = ELOOP;
    return false;
}
#endif

} // namespace

IniProfileFile::IniProfileFile(std::filesystem::path file) : m_file(std::move(file)) {
    Read();
}

void IniProfileFile::Read() {
    std::string bytes;
#ifndef _WIN32
    // The type first, so that neither a pipe nor a device is ever opened; then without blocking,
    // and the type again on what was opened.
    struct stat info {};
    if (stat(m_file.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            m_error = {ProfileError::Kind::Unreadable, errno};
    } else if (!S_ISREG(info.st_mode)) {
        m_error = {ProfileError::Kind::NotAFile, 0};
    } else if (const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
               fd < 0) {
        m_error = {ProfileError::Kind::Unreadable, errno};
    } else {
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            m_error = {ProfileError::Kind::NotAFile, 0};
        } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
            m_error = {ProfileError::Kind::TooLarge, 0};
        } else {
            // One read past the size seen tells a file that grew meanwhile.
            bytes.resize(static_cast<size_t>(info.st_size) + 1);
            size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    m_error = {ProfileError::Kind::Unreadable, errno};
                    break;
                }
                if (n == 0)
                    break;
                got += static_cast<size_t>(n);
                if (got == bytes.size() && bytes.size() <= kMaxFileSize)
                    bytes.resize(std::min(bytes.size() * 2, kMaxFileSize + 1));
            }
            if (!m_error && got > kMaxFileSize)
                m_error = {ProfileError::Kind::TooLarge, 0};
            bytes.resize(got);
        }
        close(fd);
    }
#else
    std::error_code ec;
    const auto status = std::filesystem::status(m_file, ec);
    if (ec) {
        if (status.type() != std::filesystem::file_type::not_found)
            m_error = {ProfileError::Kind::Unreadable, ec.value()};
    } else if (status.type() != std::filesystem::file_type::regular) {
        m_error = {ProfileError::Kind::NotAFile, 0};
    } else if (std::filesystem::file_size(m_file, ec) > kMaxFileSize) {
        m_error = {ProfileError::Kind::TooLarge, 0};
    } else {
        std::ifstream in(m_file, std::ios::binary);
        if (!in)
            m_error = {ProfileError::Kind::Unreadable, 0};
        else
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
#endif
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
    return static_cast<int>(value); // two's complement: the same bits the platform returns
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
        // A line break would split the value into lines the reader takes for other keys, and the
        // reader would trim blanks at its ends.
        if (!KeepsAsItIs(value) || !IsPlainKey(key)) {
            m_error = {ProfileError::Kind::BadValue, 0};
            return false;
        }
    }
    IniDocument updated = m_doc;
    for (const auto& [key, value] : entries)
        updated.Set(section, key, value);

    std::filesystem::path target = m_file;
    std::error_code ec;
#ifndef _WIN32
    int error = 0;
    if (!ResolveLinks(m_file, target, error)) {
        m_error = {ProfileError::Kind::WriteFailed, error};
        return false;
    }
    // Renaming over a file needs only the folder's permission; the file's own must agree too.
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            m_error = {ProfileError::Kind::NotAFile, 0};
            return false;
        }
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            m_error = {ProfileError::Kind::ReadOnly, errno};
            return false;
        }
    } else if (target == m_file && target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
    }
#else
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    int error = 0;
#endif
    if (!WriteFileAtomically(target, updated.Serialize(), &error)) {
        m_error = {ProfileError::Kind::WriteFailed, error};
        return false;
    }
    m_doc = std::move(updated);
    m_error = {};
    return true;
}

} // namespace murivo
