#pragma once

// A private temporary folder, removed with everything in it, file names that are not UTF-8
// included (which QTemporaryDir cannot remove).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace murivo::test {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "murivo-XXXXXX");
        if (!error && mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace murivo::test
