#pragma once

#include "platform/linux/PictureRowReader.h"

#include <memory>

namespace murivo {

// An uncompressed BMP (1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up or top-down), read a
// block of rows at a time straight from the file. Null with `why` empty for the kinds it leaves
// to others (run-length encoded, embedded JPEG or PNG), with `why` set for a broken file or one
// of more pixels than `limits` allow.
std::unique_ptr<PictureRowReader> OpenBmpRows(int fd, std::string& why, const DecodeLimits& limits);

} // namespace murivo
