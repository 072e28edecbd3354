#include "settings/IniProfileFile.h"

namespace murivo {

// On Linux the settings file is read and written by our own parser (settings/IniProfileFile.h).
std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& file) {
    return std::make_unique<IniProfileFile>(file);
}

} // namespace murivo
