/*
 * Walks the stored folders by index into the rotation list; an index that GetFolder refuses is
 * skipped and the rest still follow.
 */
#include "app/FolderFeed.h"

#include <string>

#include "rotation/WallPaper.h"
#include "settings/DataStore.h"

namespace murivo {

void FeedFolders(const CDataStore& store, CWallPaper& list) {
    std::string folder;
    for (int i = 0; i < store.m_nFolderCount; ++i) {
        if (store.GetFolder(i, folder))
            list.AddFolder(FolderPath(folder));
    }
}

} // namespace murivo
