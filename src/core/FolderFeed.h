#pragma once

#include <filesystem>
#include <vector>

class CDataStore;
class CWallPaper;

namespace murivo {

// Scans every folder of the settings into the list, in the settings' order.
void FeedFolders(const CDataStore& store, CWallPaper& list);

// The folders of the settings, in their order, as FeedFolders scans them.
std::vector<std::filesystem::path> FolderPaths(const CDataStore& store);

} // namespace murivo
