#include "settings/IniProfileFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace murivo::detail {

ProfileError ReadSettingsFile(const std::filesystem::path& file, std::size_t maxSize,
                              std::string& bytes) {
    ProfileError error;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec) {
        if (status.type() != std::filesystem::file_type::not_found)
            error = {ProfileError::Kind::kUnreadable, ec.value()};
    } else if (status.type() != std::filesystem::file_type::regular) {
        error = {ProfileError::Kind::kNotAFile, 0};
    } else if (std::filesystem::file_size(file, ec) > maxSize) {
        error = {ProfileError::Kind::kTooLarge, 0};
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            error = {ProfileError::Kind::kUnreadable, 0};
        else
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return error;
}

ProfileError SettingsWriteTarget(const std::filesystem::path& file, std::filesystem::path& target) {
    target = file;
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    return {};
}

} // namespace murivo::detail
