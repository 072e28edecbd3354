#pragma once

#include <filesystem>
#include <vector>

namespace murivo {
class IWallpaperSetter;
}

// The rotation list: full picture paths in the order they were found, and the position of the
// picture applied last. Paths are kept in the file system's native form.
class CWallPaper {
public:
    CWallPaper() = default;
    CWallPaper(const CWallPaper&) = delete;
    CWallPaper& operator=(const CWallPaper&) = delete;
    virtual ~CWallPaper() = default;

    // Appends every .jpg and .bmp below the folder, depth first in the directory's own order,
    // then sets the position to 0. Always true.
    bool AddFolder(const std::filesystem::path& folder);
    bool NextWallPaper();
    bool PrevWallPaper();
    bool Shuffle();
    // Forgets every entry and resets the position.
    void Clear();

    static bool ApplyWallPaper(const std::filesystem::path& picture);
    // The setter ApplyWallPaper goes through; null makes every apply fail. Not owned.
    static void SetWallpaperSetter(murivo::IWallpaperSetter* setter);

    const std::vector<std::filesystem::path>& Files() const { return m_files; }
    int Current() const { return m_nCurrent; }

    // The name rule: something before the last dot, and jpg or bmp after it in any case.
    static bool IsPictureName(const std::filesystem::path& name);

private:
    void ShuffleWithRand(unsigned int seed);
    void ShuffleFisherYates(unsigned long long seed);

    std::vector<std::filesystem::path> m_files;
    int m_nCurrent = 0;
};
