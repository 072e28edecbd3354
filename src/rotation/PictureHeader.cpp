#include "rotation/PictureHeader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/PictureFolderScan.h"

namespace murivo {

namespace {

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A file with more segments than this before its frame is not a picture we take.
constexpr int kMaxJpegSegments = 512;

bool ReadBytes(std::istream& in, unsigned char* into, std::size_t count) {
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

unsigned Big16(const unsigned char* at) {
    return (unsigned(at[0]) << 8) | at[1];
}

std::uint32_t Little32(const unsigned char* at) {
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}

// The Exif orientation (1..8) of an APP1 segment's payload, 1 when it has none.
int ExifOrientation(const std::vector<unsigned char>& app1) {
    static constexpr unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < 6 + 8 || !std::equal(kExif, kExif + 6, app1.begin()))
        return 1;
    const unsigned char* tiff = app1.data() + 6;
    const std::size_t size = app1.size() - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    auto read16 = [&](std::size_t at) -> unsigned {
        return little ? unsigned(tiff[at]) | (unsigned(tiff[at + 1]) << 8) : Big16(tiff + at);
    };
    auto read32 = [&](std::size_t at) -> std::uint32_t {
        return little ? Little32(tiff + at)
                      : (std::uint32_t(read16(at)) << 16) | std::uint32_t(read16(at + 2));
    };
    const std::uint32_t ifd = read32(4);
    if (ifd > size || size - ifd < 2)
        return 1;
    const unsigned entries = read16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (entry + 12 > size)
            return 1;
        if (read16(entry) == 0x0112) {
            const unsigned value = read16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

bool IsFrameMarker(unsigned marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Size> JpegSize(std::istream& in) {
    int orientation = 1;
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        unsigned char marker[2];
        if (!ReadBytes(in, marker, 2) || marker[0] != 0xFF)
            return std::nullopt;
        // Fill bytes before a marker.
        while (marker[1] == 0xFF) {
            if (!ReadBytes(in, marker + 1, 1))
                return std::nullopt;
        }
        if (marker[1] == 0xD8 || marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD7))
            continue; // markers without a length
        if (marker[1] == 0xD9 || marker[1] == 0xDA)
            return std::nullopt; // the image data or its end before any frame header
        unsigned char length[2];
        if (!ReadBytes(in, length, 2) || Big16(length) < 2)
            return std::nullopt;
        const std::size_t payload = Big16(length) - 2;
        if (IsFrameMarker(marker[1])) {
            unsigned char frame[5];
            if (payload < 5 || !ReadBytes(in, frame, 5))
                return std::nullopt;
            Size size{Big16(frame + 3), Big16(frame + 1)};
            if (orientation >= 5)
                std::swap(size.width, size.height);
            return size;
        }
        if (marker[1] == 0xE1 && orientation == 1) {
            std::vector<unsigned char> app1(payload);
            if (!ReadBytes(in, app1.data(), payload))
                return std::nullopt;
            orientation = ExifOrientation(app1);
            continue;
        }
        if (!in.seekg(static_cast<std::streamoff>(payload), std::ios::cur))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Size> BmpSize(std::istream& in) {
    // The file header's rest (size, reserved, offset), then the info header's size.
    std::array<unsigned char, 24> header{};
    if (!ReadBytes(in, header.data(), 16))
        return std::nullopt;
    const std::uint32_t infoSize = Little32(header.data() + 12);
    if (infoSize == 12) {
        if (!ReadBytes(in, header.data() + 16, 4))
            return std::nullopt;
        return Size{header[16] | (header[17] << 8), header[18] | (header[19] << 8)};
    }
    if (infoSize < 40 || !ReadBytes(in, header.data() + 16, 8))
        return std::nullopt;
    // Signed: a negative height is a picture stored top row first.
    const auto width = static_cast<std::int32_t>(Little32(header.data() + 16));
    const auto height = static_cast<std::int32_t>(Little32(header.data() + 20));
    return Size{std::llabs(width), std::llabs(height)};
}

} // namespace

PictureShape ReadPictureShape(std::istream& in) {
    unsigned char magic[2];
    if (!ReadBytes(in, magic, 2))
        return PictureShape::kUnknown;
    std::optional<Size> size;
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        size = JpegSize(in);
    else if (magic[0] == 'B' && magic[1] == 'M')
        size = BmpSize(in);
    if (!size || size->width <= 0 || size->height <= 0)
        return PictureShape::kUnknown;
    if (size->width == size->height)
        return PictureShape::kSquare;
    return size->width > size->height ? PictureShape::kLandscape : PictureShape::kPortrait;
}

PictureShape ReadPictureShape(const std::filesystem::path& file) {
    // A pipe or a device named x.jpg would block the reader or never end.
    bool found = false;
    if (!IsRegularFile(file, found))
        return PictureShape::kUnknown;
    std::ifstream in(file, std::ios::binary);
    return in ? ReadPictureShape(in) : PictureShape::kUnknown;
}

} // namespace murivo
