#pragma once

#include "platform/linux/PictureRowReader.h"

#include <memory>

namespace murivo {

// A JPEG decoded by libjpeg (grey, colour, CMYK and YCCK), reduced while decoding (DCT scaling
// by 1/2, 1/4 or 1/8) when the screen needs fewer pixels, with the Exif orientation applied.
// Null with `why` set when the header cannot be read. Start refuses a picture of more pixels or
// needing more memory than `limits` allow or of more than kMaxJpegScans scans, and stops once
// `limits.cancelled` turns true.
std::unique_ptr<PictureRowReader> OpenJpegRows(int fd, std::string& why,
                                               const DecodeLimits& limits);

} // namespace murivo
