#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "rotation/PictureHeader.h"

using murivo::PictureShape;

namespace {

using Bytes = std::string;

Bytes Big16(unsigned value) {
    return {char(value >> 8), char(value & 0xFF)};
}
Bytes Little16(unsigned value) {
    return {char(value & 0xFF), char(value >> 8)};
}
Bytes Little32(std::uint32_t value) {
    return Little16(value & 0xFFFF) + Little16(value >> 16);
}

Bytes Segment(unsigned char marker, const Bytes& payload) {
    return Bytes{char(0xFF), char(marker)} + Big16(unsigned(payload.size() + 2)) + payload;
}

// A frame header (SOF0 unless told) of a picture `width` wide and `height` high.
Bytes Frame(unsigned width, unsigned height, unsigned char marker = 0xC0) {
    return Segment(marker, Bytes{8} + Big16(height) + Big16(width) + Bytes{1, 1, 0x11, 0});
}

// An Exif APP1 whose IFD0 holds one entry, the orientation, in either byte order.
Bytes Exif(unsigned orientation, bool little) {
    auto u16 = [little](unsigned v) { return little ? Little16(v) : Big16(v); };
    auto u32 = [&](std::uint32_t v) {
        return little ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF);
    };
    const Bytes tiff = Bytes(little ? "II" : "MM") + u16(42) + u32(8) + u16(1) + u16(0x0112) +
                       u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    return Segment(0xE1, Bytes("Exif\0\0", 6) + tiff);
}

const Bytes kSoi = {char(0xFF), char(0xD8)};
const Bytes kScan = Segment(0xDA, Bytes(8, '\0'));

Bytes Bmp(std::int32_t width, std::int32_t height) {
    return "BM" + Little32(0) + Little32(0) + Little32(54) + Little32(40) +
           Little32(static_cast<std::uint32_t>(width)) +
           Little32(static_cast<std::uint32_t>(height)) + Bytes(28, '\0');
}

TEST(PictureHeader, TellsTheShapeFromTheHeaderAlone) {
    const Bytes jfif = Segment(0xE0, Bytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const std::vector<std::pair<const char*, std::pair<Bytes, PictureShape>>> cases = {
        {"baseline JPEG", {kSoi + jfif + Frame(640, 480) + kScan, PictureShape::kLandscape}},
        {"progressive JPEG", {kSoi + Frame(480, 640, 0xC2) + kScan, PictureShape::kPortrait}},
        {"square JPEG", {kSoi + Frame(500, 500) + kScan, PictureShape::kSquare}},
        {"tables and fill bytes before the frame",
         {kSoi + Segment(0xDB, Bytes(65, '\1')) + Segment(0xC4, Bytes(20, '\2')) + "\xFF" +
              Frame(800, 600),
          PictureShape::kLandscape}},
        {"Exif turned a quarter (6), little-endian",
         {kSoi + Exif(6, true) + Frame(640, 480), PictureShape::kPortrait}},
        {"Exif turned a quarter the other way (8), big-endian",
         {kSoi + Exif(8, false) + Frame(640, 480), PictureShape::kPortrait}},
        {"Exif upside down (3) keeps the shape",
         {kSoi + Exif(3, false) + Frame(640, 480), PictureShape::kLandscape}},
        {"Exif orientation out of range is ignored",
         {kSoi + Exif(9, true) + Frame(640, 480), PictureShape::kLandscape}},
        {"image data before any frame", {kSoi + kScan + Frame(640, 480), PictureShape::kUnknown}},
        {"cut short in the frame", {kSoi + Frame(640, 480).substr(0, 7), PictureShape::kUnknown}},
        {"a segment longer than the file",
         {kSoi + "\xFF\xE2\xFF\xFF" + "abc", PictureShape::kUnknown}},
        {"zero width", {kSoi + Frame(0, 480), PictureShape::kUnknown}},
        {"BMP", {Bmp(3, 2), PictureShape::kLandscape}},
        {"BMP stored top row first", {Bmp(2, -3), PictureShape::kPortrait}},
        {"BMP with the oldest header",
         {"BM" + Little32(0) + Little32(0) + Little32(26) + Little32(12) + Little16(4) +
              Little16(9),
          PictureShape::kPortrait}},
        {"BMP with an unknown header size",
         {"BM" + Little32(0) + Little32(0) + Little32(26) + Little32(20) + Bytes(20, '\1'),
          PictureShape::kUnknown}},
        {"BMP cut short", {Bmp(3, 2).substr(0, 20), PictureShape::kUnknown}},
        {"neither", {"GIF89a" + Bytes(20, '\0'), PictureShape::kUnknown}},
        {"empty", {"", PictureShape::kUnknown}},
    };
    for (const auto& [what, bytesAndShape] : cases) {
        std::istringstream in(bytesAndShape.first);
        EXPECT_EQ(murivo::ReadPictureShape(in), bytesAndShape.second) << what;
    }
}

TEST(PictureHeader, OnlyARegularFileIsRead) {
    TestFolder dir;
    dir.Write("tall.bmp", Bmp(2, 3));
    EXPECT_EQ(murivo::ReadPictureShape(dir / "tall.bmp"), PictureShape::kPortrait);
    EXPECT_EQ(murivo::ReadPictureShape(dir / "missing.jpg"), PictureShape::kUnknown);
    dir.Write("folder.jpg/inside.jpg");
    EXPECT_EQ(murivo::ReadPictureShape(dir / "folder.jpg"), PictureShape::kUnknown);
}

} // namespace
