#pragma once

#include "platform/linux/PictureRowReader.h"

#include <memory>

namespace murivo {

// A JPEG decoded by libjpeg, reduced while decoding (DCT scaling by 1/2, 1/4 or 1/8) when the
// screen needs fewer pixels, with the Exif orientation applied. Null with `why` set when the
// header cannot be read; CMYK pictures are left to the caller (null, `why` empty).
std::unique_ptr<PictureRowReader> OpenJpegRows(int fd, std::string& why);

} // namespace murivo
