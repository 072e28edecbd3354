#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace murivo {

constexpr int kPictureBytesPerPixel = 4;

// A picture's decoding may hold this many screens' worth of pixels (4 bytes each), and never
// less than the floor: on a 1920x1080 screen 127 MiB, enough for a progressive JPEG of 40
// megapixels (4:2:0) or a 30-megapixel picture that Qt decodes whole. Whatever a header claims
// beyond that is refused before anything is allocated for it.
constexpr std::size_t kDecodeMemoryScreens = 16;
constexpr std::size_t kDecodeMemoryFloor = std::size_t(96) << 20;
// A picture of more pixels than this is refused: its decoding takes time in proportion to them,
// even reduced, whatever the file holds (a few bytes can claim 65500x65500).
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 28;
// Nor may a side be longer than a JPEG's can: the rows in hand grow with the width.
constexpr int kMaxPictureSide = 65535;
// A JPEG of more scans than this is refused: each scan passes over the whole picture, and a
// few dozen are all that real encoders write.
constexpr int kMaxJpegScans = 1000;

constexpr std::size_t DecodeMemoryFor(std::int64_t screenPixels) {
    return std::max(kDecodeMemoryFloor,
                    kDecodeMemoryScreens * kPictureBytesPerPixel * std::size_t(screenPixels));
}

// What decoding one picture may take.
struct DecodeLimits {
    // For the buffers that hold the whole picture in some form: a progressive or multi-scan
    // JPEG's coefficients, a JPEG to be turned, a picture Qt's plugins decode.
    std::size_t memory = kDecodeMemoryFloor;
    std::int64_t pixels = kMaxPicturePixels;
    // Turned true by another thread to stop the decoding soon, also inside a JPEG's scans.
    const std::atomic<bool>* cancelled = nullptr;
};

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
    // What is wrong with a picture that could be decoded anyway (a file cut short), or "".
    virtual std::string Warning() const { return {}; }
};

// A reader for the picture open on `fd` (which it takes over), chosen by content: JPEG and BMP
// decode here row by row, anything else goes through Qt's image plugins. Null with `why` set
// when the picture cannot be read or needs more than `limits` allow.
std::unique_ptr<PictureRowReader> OpenPictureRows(int fd, std::string& why,
                                                  const DecodeLimits& limits = {});

// Why a picture of `width` x `height` is refused, or "" when `limits` allow that size and
// `bytes` of memory for its decoding.
std::string LimitsRefusal(int width, int height, std::size_t bytes, const DecodeLimits& limits);

} // namespace murivo
