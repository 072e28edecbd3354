#include "settings/DataStore.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include <string>
#include <type_traits>

#include "log/Log.h"
#include "settings/FolderExistenceTest.h"
#include "settings/IniLocation.h"
#include "settings/IntervalOptions.h"
#include "settings/ProfileFile.h"

namespace {
constexpr const char* kSection = "WallPaper";

// The index a "Folder NN" key stands for, or -1. Only the exact spelling the writer produces
// counts ("Folder 5" is not the key of index 5; "Folder 05" is), compared without letter case.
int FolderIndexOfKey(std::string_view key) {
    constexpr std::string_view prefix = "folder ";
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 9)
        return -1;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = key[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != prefix[i])
            return -1;
    }
    // "%02d": at least two digits, and a leading zero only in the two-digit form.
    const std::string_view digits = key.substr(prefix.size());
    if (digits.size() < 2 || (digits.size() > 2 && digits[0] == '0'))
        return -1;
    int index = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

} // namespace

namespace murivo {

FolderNameProblem CheckFolderName(std::string_view folder) {
    if (folder.find('\0') != std::string_view::npos)
        return FolderNameProblem::kNul;
    if (folder.find_first_of("\r\n") != std::string_view::npos)
        return FolderNameProblem::kLineBreak;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    if (!folder.empty() && (blank(folder.front()) || blank(folder.back())))
        return FolderNameProblem::kEdgeBlank;
    return FolderNameProblem::kNone;
}

std::string FolderKey(int index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Folder %02d", index);
    return buffer;
}

std::filesystem::path FolderPath(const std::string& folder) {
    // Stored folders are UTF-8 where paths are wide (Windows), the file system's bytes where they
    // are narrow.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>)
        return std::filesystem::path(folder);
    else
        return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

} // namespace murivo

CDataStore::CDataStore() = default;

CDataStore::CDataStore(std::filesystem::path iniPath) : m_strIniPath(std::move(iniPath)) {}

std::filesystem::path CDataStore::GetIniPath() {
    if (m_strIniPath.empty())
        m_strIniPath = murivo::ResolveIniPath();
    return m_strIniPath;
}

void CDataStore::Load() {
    m_nFolderCount = 0;
    m_folders.clear();
    auto profile = murivo::OpenProfileFile(GetIniPath());
    if (const murivo::ProfileError error = profile->LastError())
        murivo::Log(murivo::kLogSettings, murivo::LogLevel::kWarning,
                    "settings file " + GetIniPath().string() + " " +
                        murivo::DescribeProfileError(error) + "; using the defaults");
    int count = profile->GetInt(kSection, "FOLDER CNT", 0);
    if (count == 0) {
        // Without folders the options keep their values unless the file names them: a save
        // with an empty list writes them, and they must read back.
        m_nIntervalType = profile->GetInt(kSection, "IntervalType", m_nIntervalType);
        m_bRandom = profile->GetInt(kSection, "Random", m_bRandom ? 1 : 0) != 0;
        m_bStartOnBooting =
            profile->GetInt(kSection, "StartOnBooting", m_bStartOnBooting ? 1 : 0) != 0;
        m_bSetupOnStart = profile->GetInt(kSection, "SetupOnStart", m_bSetupOnStart ? 1 : 0) != 0;
        return;
    }

    // Only the indices below the count whose keys are in the file can give a folder (an absent
    // key reads as "" and is dropped), so those are read, in index order: the work follows the
    // file's size, never the count in it.
    std::vector<std::pair<int, std::string>> found;
    murivo::FolderExistenceTest test;
    profile->VisitEntries(kSection, [&](std::string_view key, std::string_view value) {
        const int index = FolderIndexOfKey(key);
        if (index >= 0 && index < count && !value.empty() &&
            murivo::CheckFolderName(value) == murivo::FolderNameProblem::kNone &&
            test.Exists(value))
            found.emplace_back(index, value);
    });
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, folder] : found)
        m_folders.push_back(std::move(folder));
    m_nFolderCount = static_cast<int>(m_folders.size());

    m_nIntervalType = profile->GetInt(kSection, "IntervalType", 1);
    m_bRandom = profile->GetInt(kSection, "Random", 1) != 0;
    m_bStartOnBooting = profile->GetInt(kSection, "StartOnBooting", 0) != 0;
    m_bSetupOnStart = profile->GetInt(kSection, "SetupOnStart", 1) != 0;
}

bool CDataStore::Save() {
    m_saveError = {};
    if (m_nFolderCount != static_cast<int>(m_folders.size())) {
        m_saveError = {murivo::ProfileError::Kind::kBadValue, 0};
        return false;
    }
    // A folder the file cannot keep fails the save rather than going missing from it.
    for (const std::string& folder : m_folders) {
        if (murivo::CheckFolderName(folder) != murivo::FolderNameProblem::kNone) {
            m_saveError = {murivo::ProfileError::Kind::kBadValue, 0};
            return false;
        }
    }
    murivo::ProfileFile::Entries entries;
    entries.emplace_back("FOLDER CNT", std::to_string(m_folders.size()));
    for (size_t i = 0; i < m_folders.size(); ++i)
        entries.emplace_back(murivo::FolderKey(static_cast<int>(i)), m_folders[i]);
    entries.emplace_back("IntervalType", std::to_string(m_nIntervalType));
    entries.emplace_back("Random", m_bRandom ? "1" : "0");
    entries.emplace_back("StartOnBooting", m_bStartOnBooting ? "1" : "0");
    entries.emplace_back("SetupOnStart", m_bSetupOnStart ? "1" : "0");
    auto profile = murivo::OpenProfileFile(GetIniPath());
    if (profile->WriteStrings(kSection, entries))
        return true;
    m_saveError = profile->LastError();
    if (!m_saveError)
        m_saveError = {murivo::ProfileError::Kind::kWriteFailed, 0};
    return false;
}

bool CDataStore::GetFolder(int index, std::string& folder) const {
    if (index < 0 || index >= static_cast<int>(m_folders.size()))
        return false;
    folder = m_folders[static_cast<size_t>(index)];
    return true;
}

void CDataStore::SetIntervalTypeByLabel(const std::string& label) {
    std::vector<IntervalOption> options;
    BuildIntervalOptions(options);
    for (const IntervalOption& option : options) {
        if (option.label == label) {
            m_nIntervalType = option.type;
            return;
        }
    }
}

void CDataStore::GetIntervalLabel(std::string& label) const {
    std::vector<IntervalOption> options;
    BuildIntervalOptions(options);
    for (const IntervalOption& option : options) {
        if (option.type == m_nIntervalType) {
            label = option.label;
            return;
        }
    }
}
