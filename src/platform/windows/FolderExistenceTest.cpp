#include "settings/FolderExistenceTest.h"

#include <filesystem>
#include <system_error>

#include "settings/DataStore.h"

namespace murivo {

bool FolderExistenceTest::Exists(std::string_view folder) {
    std::error_code ec;
    return std::filesystem::exists(FolderPath(std::string(folder)), ec);
}

} // namespace murivo
