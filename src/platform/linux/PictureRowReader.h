#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace murivo {

constexpr int kPictureBytesPerPixel = 4;

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Decodes a picture a few rows at a time, as it is shown (orientation applied), in pixels of 4
// bytes: blue, green, red and 255 (a little-endian 0xffRRGGBB, which the usual X11 visuals take
// as it is). Nothing ever holds the whole full-size picture unless its format leaves no other way.
class PictureRowReader {
public:
    virtual ~PictureRowReader() = default;

    // The picture's size as shown, at full scale.
    virtual PictureSize ShownSize() const = 0;
    // Begins decoding. The reader may deliver the picture reduced, to no less than `minScale`
    // of its full size (1 or more means full size). Returns the size it will deliver, or
    // {0, 0} with Error() set.
    virtual PictureSize Start(double minScale) = 0;
    // Writes up to `maxRows` further rows of 4 bytes per pixel, `stride` bytes apart, top to
    // bottom. Returns how many it wrote; 0 at the end, -1 on a decoding error.
    virtual int ReadRows(std::uint8_t* rows, std::size_t stride, int maxRows) = 0;
    virtual std::string Error() const = 0;
};

// A reader for the picture open on `fd` (which it takes over), chosen by content: JPEG and BMP
// decode here row by row, anything else goes through Qt's image plugins. Null with `why` set
// when the picture cannot be read.
std::unique_ptr<PictureRowReader> OpenPictureRows(int fd, std::string& why);

} // namespace murivo
