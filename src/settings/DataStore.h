#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/ProfileFile.h"

// The user's settings and their round trip through section "WallPaper" of murivo.ini.
// Strings are UTF-8 (Windows) or the file system's own bytes (Linux).
class CDataStore {
public:
    CDataStore();
    // Uses the given settings file instead of the one the program would find for itself.
    explicit CDataStore(std::filesystem::path iniPath);
    virtual ~CDataStore() = default;

    // A settings file that cannot be read is reported on stderr and reads as empty.
    void Load();
    // Returns false when nothing could be written (count and list disagree, a folder name the
    // file cannot keep, a file that could not be read or may not be written, or the write
    // failed); m_saveError then says why.
    bool Save();
    bool GetFolder(int index, std::string& folder) const;
    std::filesystem::path GetIniPath();
    void SetIntervalTypeByLabel(const std::string& label);
    void GetIntervalLabel(std::string& label) const;

    std::filesystem::path m_strIniPath;
    int m_nFolderCount = 0;
    std::vector<std::string> m_folders;
    int m_nIntervalType = 1;
    bool m_bRandom = false;
    bool m_bStartOnBooting = false;
    bool m_bSetupOnStart = false;
    murivo::ProfileError m_saveError;
};

namespace murivo {

// Why a folder name cannot go into the settings file unchanged.
enum class FolderNameProblem {
    kNone,
    kLineBreak, // CR or LF: the rest would read as another line
    kEdgeBlank, // a blank at either end: IniDocument::Parse and GetPrivateProfileStringW trim it
    kNul,       // the name would end at the NUL
};
FolderNameProblem CheckFolderName(std::string_view folder);

// "Folder 00", "Folder 01", ..., "Folder 100": the key of the folder at that index.
std::string FolderKey(int index);
// The file system path that a folder string of the store names.
std::filesystem::path FolderPath(const std::string& folder);

} // namespace murivo
