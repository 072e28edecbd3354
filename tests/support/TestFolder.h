#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

// A fresh private temporary folder per test, removed afterwards with everything in it: file names
// that are not UTF-8 (which QTemporaryDir cannot remove) and a folder whose rights the test took
// away included. Made as mkdtemp makes it, so no other test or user shares it.
class TestFolder {
public:
    TestFolder() {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
#ifdef _WIN32
        // No mkdtemp there: a random name, taken only when create_directory makes it anew.
        std::random_device seed;
        std::error_code error;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate = temp / ("murivo-" + std::to_string(seed()));
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate;
        }
#else
        std::string pattern = temp / "murivo-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
#endif
        // A test without its folder would write beside the test program.
        if (m_path.empty())
            throw std::filesystem::filesystem_error("no temporary folder", temp,
                                                    std::make_error_code(std::errc::io_error));
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool IsValid() const {
        return !m_path.empty();
    }
    const std::filesystem::path& Path() const {
        return m_path;
    }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative,
                                const std::string& bytes = "x") const {
        std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::filesystem::path Mkdir(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(m_path / relative);
        return m_path / relative;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A settings file as text, so that one expected text serves every build: its bytes on
    // Linux; on Windows, where the system's profile functions write UTF-16LE and CRLF line ends,
    // converted to UTF-8 with LF line ends.
    static std::string ReadText(const std::filesystem::path& file) {
        std::string bytes = Read(file);
#ifdef _WIN32
        if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
            std::u16string units;
            for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                               static_cast<unsigned char>(bytes[i + 1]) << 8);
            std::u8string utf8 = std::filesystem::path(units).u8string();
            bytes.assign(utf8.begin(), utf8.end());
        }
        std::string text;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                text += bytes[i];
        }
        return text;
#else
        return bytes;
#endif
    }

private:
    std::filesystem::path m_path;
};
