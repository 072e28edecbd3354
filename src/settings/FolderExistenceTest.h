#pragma once

#include <string>
#include <string_view>

namespace murivo {

// The existence test of the folders a settings file names, one after another; one per system
// (platform/<os>/FolderExistenceTest.cpp). On Linux nothing exists below a folder that does not,
// so once two folders in a row fail in the same parent and the parent itself is missing, the
// folders that follow in it cost no look at the disk: a broken file that names a deleted folder a
// million times loads as fast as it reads.
class FolderExistenceTest {
public:
    // Whether `folder`, a name the store may keep (CheckFolderName), names an existing entry.
    bool Exists(std::string_view folder);

private:
    std::string m_lastFailedParent;
    std::string m_missingParent;
};

} // namespace murivo
