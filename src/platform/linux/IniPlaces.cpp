#include "settings/IniLocation.h"

#include <system_error>

namespace murivo::detail {

std::filesystem::path RunningExecutable() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

// The configuration folder is $XDG_CONFIG_HOME's alone.
std::filesystem::path RoamingConfigHome() {
    return {};
}

// A file beside the executable counts only when it is there (portable use).
bool SettingsFileBelongsBeside(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace murivo::detail
