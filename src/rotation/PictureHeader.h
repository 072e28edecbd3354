#pragma once

#include <filesystem>
#include <istream>

#include "rotation/MonitorSteps.h"

namespace murivo {

// A picture's shape as its file's header tells it, without decoding it: a JPEG's frame header
// (turned by its Exif orientation) or a BMP's info header. Unknown for anything else, a file
// that is cut short or not a regular file.
PictureShape ReadPictureShape(const std::filesystem::path& file);
PictureShape ReadPictureShape(std::istream& in);

} // namespace murivo
