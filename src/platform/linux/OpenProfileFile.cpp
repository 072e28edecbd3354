#include "settings/IniProfileFile.h"

// On Linux the settings file is read and written by our own parser (settings/IniProfileFile.h).
std::unique_ptr<CProfileFile> OpenProfileFile(const std::filesystem::path& file) {
    return std::make_unique<CIniProfileFile>(file);
}
