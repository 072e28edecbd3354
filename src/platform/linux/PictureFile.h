#pragma once

#include <filesystem>
#include <string>

class QLoggingCategory;

namespace murivo {

// The picture's full path when it names a regular file we can read, else "" with `why` set.
// Desktops that take a path without looking at it (and report success anyway) are only handed
// pictures that passed this.
std::string ReadablePicturePath(const std::filesystem::path& picture, std::string& why);

// What every backend's Apply starts with: ReadablePicturePath, or "" after a warning in `log`
// that names the picture and why it cannot be used.
std::string UsablePicturePath(const std::filesystem::path& picture, const QLoggingCategory& log);

// Opens the picture for reading without ever blocking (a pipe or a device is not opened at all,
// and what was opened is checked again): a descriptor of a regular file, or -1 with `why` set.
int OpenPictureFile(const std::filesystem::path& picture, std::string& why);

// The picture's full path as a file:// URL, percent-encoded ("" when it cannot be made).
std::string PictureFileUrl(const std::string& fullPath);

} // namespace murivo
