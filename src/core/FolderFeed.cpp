#include "core/FolderFeed.h"

#include <string>

#include "rotation/WallPaper.h"
#include "settings/DataStore.h"

namespace murivo {

void FeedFolders(const CDataStore& store, CWallPaper& list) {
    for (const std::filesystem::path& folder : FolderPaths(store))
        list.AddFolder(folder);
}

std::vector<std::filesystem::path> FolderPaths(const CDataStore& store) {
    std::vector<std::filesystem::path> folders;
    std::string folder;
    for (int i = 0; i < store.m_nFolderCount; ++i) {
        if (store.GetFolder(i, folder))
            folders.push_back(FolderPath(folder));
    }
    return folders;
}

} // namespace murivo
