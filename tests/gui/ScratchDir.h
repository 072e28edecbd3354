#pragma once

// A private temporary folder, removed with everything in it, file names that are not UTF-8
// included (which QTemporaryDir cannot remove).

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace murivo::test {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error)
            return;
#ifdef _WIN32
        // No mkdtemp there: a random name, taken only when create_directory makes it anew.
        std::random_device seed;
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
    }
    ~ScratchDir() {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool IsValid() const {
        return !m_path.empty();
    }
    const std::filesystem::path& Path() const {
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

} // namespace murivo::test
