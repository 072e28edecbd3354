#pragma once

class CDataStore;
class CWallPaper;

namespace murivo {

// Scans every folder of the settings into the list, in the settings' order.
void FeedFolders(const CDataStore& store, CWallPaper& list);

} // namespace murivo
