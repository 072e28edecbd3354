#pragma once
// Picture files made byte by byte, for the readers' tests and the fuzz target's seeds: BMPs of
// every header and depth, JPEGs written by libjpeg in any colour space and coding, and the edits
// that make a small JPEG hostile (a claimed size, repeated scans) or turned (Exif orientation).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace murivo {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// A BMP file: header of `headerSize` bytes (12, 40 or 124), then masks or palette, then the rows
// as given (already in file order and padded, or run-length encoded).
inline Bytes Bmp(int width, int height, int bits, std::uint32_t compression, int headerSize,
                 const Bytes& extra, const Bytes& pixels) {
    Bytes file = {'B', 'M'};
    const std::uint32_t offset = 14 + std::uint32_t(headerSize) + std::uint32_t(extra.size());
    Put32(file, offset + std::uint32_t(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, std::uint32_t(headerSize));
    if (headerSize == 12) {
        Put16(file, std::uint32_t(width));
        Put16(file, std::uint32_t(height));
        Put16(file, 1);
        Put16(file, std::uint32_t(bits));
    } else {
        Put32(file, std::uint32_t(width));
        Put32(file, std::uint32_t(height));
        Put16(file, 1);
        Put16(file, std::uint32_t(bits));
        Put32(file, compression);
        Put32(file, std::uint32_t(pixels.size()));
        Put32(file, 2835);
        Put32(file, 2835);
        Put32(file, 0);
        Put32(file, 0);
        while (int(file.size()) < 14 + headerSize) {
            file.push_back(0);
        }
    }
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// What libjpeg is to write: `channels` gives each pixel's samples in `input`'s order.
struct JpegRecipe {
    int width = 16;
    int height = 16;
    J_COLOR_SPACE input = JCS_RGB;
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool progressive = false;
    bool arithmetic = false;
    bool adobeMarker = true; // libjpeg's default for the colour spaces that take one
    std::function<void(int x, int y, JSAMPLE* samples)> channels;
};

inline Bytes EncodeJpeg(const JpegRecipe& recipe) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(recipe.width);
    info.image_height = JDIMENSION(recipe.height);
    info.input_components = recipe.input == JCS_GRAYSCALE ? 1 : recipe.input == JCS_CMYK ? 4 : 3;
    info.in_color_space = recipe.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, recipe.stored);
    jpeg_set_quality(&info, 95, TRUE);
    info.write_Adobe_marker = recipe.adobeMarker && info.write_Adobe_marker;
    info.arith_code = recipe.arithmetic;
    if (recipe.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(recipe.width) * std::size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < recipe.width; ++x) {
            recipe.channels(x, int(info.next_scanline), row.data() + x * info.input_components);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Where each marker segment of a JPEG starts, up to EOI; a scan's segment takes in its data.
inline std::vector<std::size_t> JpegSegments(const Bytes& jpeg) {
    std::vector<std::size_t> starts;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xD9) {
        starts.push_back(at);
        std::size_t end = at + 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        if (jpeg[at + 1] == 0xDA) {
            // Data runs to the next marker that is no stuffed 0xFF00 and no restart marker.
            while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 &&
                                              (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7))) {
                ++end;
            }
        }
        at = end;
    }
    starts.push_back(at); // EOI
    return starts;
}

// The JPEG with its frame header saying `width` x `height`; its data stays as small as it was.
inline Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
    for (std::size_t at : JpegSegments(jpeg)) {
        if (jpeg[at + 1] >= 0xC0 && jpeg[at + 1] <= 0xC2) {
            jpeg[at + 5] = std::uint8_t(height >> 8);
            jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8);
            jpeg[at + 8] = std::uint8_t(width);
        }
    }
    return jpeg;
}

// The progressive JPEG with its last scan repeated until it has `scans` scans.
inline Bytes WithScans(const Bytes& jpeg, int scans) {
    const std::vector<std::size_t> starts = JpegSegments(jpeg);
    int have = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        if (jpeg[starts[i] + 1] == 0xDA) {
            ++have;
            last = i;
        }
    }
    const Bytes scan(jpeg.begin() + std::ptrdiff_t(starts[last]),
                     jpeg.begin() + std::ptrdiff_t(starts[last + 1]));
    Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(starts.back()));
    for (int i = have; i < scans; ++i) {
        out.insert(out.end(), scan.begin(), scan.end());
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The JPEG with an Exif segment whose orientation tag is `orientation` (1 to 8).
inline Bytes WithOrientation(const Bytes& jpeg, int orientation) {
    const Bytes exif = {0xFF,
                        0xE1,
                        0x00,
                        0x22,
                        'E',
                        'x',
                        'i',
                        'f',
                        0,
                        0,
                        'I',
                        'I',
                        '*',
                        0,
                        8,
                        0,
                        0,
                        0,
                        1,
                        0,
                        0x12,
                        0x01,
                        3,
                        0,
                        1,
                        0,
                        0,
                        0,
                        std::uint8_t(orientation),
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0};
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace murivo
