/*
 * Gives a test its own folder under the system's temporary directory, with helpers to fill and
 * read it, and deletes the whole tree when the object goes out of scope.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

// A fresh temporary folder per test, removed afterwards.
class TestFolder {
public:
    TestFolder() {
        // Two random numbers in the name keep test processes running in parallel apart.
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() /
                 ("murivo-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() {
        // The error_code overloads keep the destructor from throwing when cleaning up fails.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the same folder a second time, while the first owner may still use it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // An absolute argument replaces m_path, as usual for paths, so pass relative ones.
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative,
                                const std::string& bytes = "x") const {
        std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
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

private:
    std::filesystem::path m_path;
};
