// The row decoders the root window backend reads pictures with: every BMP layout against the
// colours written into it, JPEGs in grey and colour, and what broken files give.
#include "platform/linux/PictureRowReader.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Put16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// A BMP file: header of `headerSize` bytes (12, 40 or 124), then masks or palette, then the rows
// as given (already in file order and padded).
Bytes Bmp(int width, int height, int bits, uint32_t compression, int headerSize, const Bytes& extra,
          const Bytes& pixels) {
    Bytes file = {'B', 'M'};
    const uint32_t offset = 14 + uint32_t(headerSize) + uint32_t(extra.size());
    Put32(file, offset + uint32_t(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, uint32_t(headerSize));
    if (headerSize == 12) {
        Put16(file, uint32_t(width));
        Put16(file, uint32_t(height));
        Put16(file, 1);
        Put16(file, uint32_t(bits));
    } else {
        Put32(file, uint32_t(width));
        Put32(file, uint32_t(height));
        Put16(file, 1);
        Put16(file, uint32_t(bits));
        Put32(file, compression);
        Put32(file, uint32_t(pixels.size()));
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

// A file holding `bytes`, open for reading; the PictureRowReader takes the descriptor over.
int Open(const Bytes& bytes) {
    char name[] = "/tmp/murivo-rows-XXXXXX";
    const int fd = mkstemp(name);
    unlink(name);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Every row the PictureRowReader gives, top to bottom; empty with `why` set when it fails.
std::vector<std::vector<Rgb>> Decode(const Bytes& bytes, std::string& why) {
    auto reader = murivo::OpenPictureRows(Open(bytes), why);
    if (!reader) {
        return {};
    }
    const murivo::PictureSize size = reader->Start(1.0);
    std::vector<uint8_t> row(size_t(size.width) * 4);
    std::vector<std::vector<Rgb>> rows;
    for (;;) {
        const int got = reader->ReadRows(row.data(), row.size(), 1);
        if (got < 0) {
            why = reader->Error();
            return {};
        }
        if (got == 0) {
            break;
        }
        std::vector<Rgb> pixels;
        for (int x = 0; x < size.width; ++x) {
            // Blue, green, red, and a fourth byte of 255.
            const uint8_t* pixel = row.data() + size_t(x) * 4;
            pixels.push_back({pixel[2], pixel[1], pixel[0]});
            EXPECT_EQ(pixel[3], 255) << "at " << x << "," << rows.size();
        }
        rows.push_back(pixels);
    }
    return rows;
}

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

TEST(PictureRowReader, ReadsEveryBmpLayoutTopToBottom) {
    // Shown as:  red   green blue
    //            white black red
    const std::vector<std::vector<Rgb>> shown = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};
    const Bytes top24 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};      // BGR, padded to 12
    const Bytes bottom24 = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}; // BGR, padded to 12
    Bytes rows32;
    for (const Rgb& p : {kWhite, kBlack, kRed, kRed, kGreen, kBlue}) {
        rows32.insert(rows32.end(), {p.b, p.g, p.r, 0x55});
    }
    // Palette 0 red, 1 green, 2 blue, 3 white, 4 black.
    Bytes palette;
    for (const Rgb& p : {kRed, kGreen, kBlue, kWhite, kBlack}) {
        palette.insert(palette.end(), {p.b, p.g, p.r, 0});
    }
    Bytes palette3;
    for (const Rgb& p : {kRed, kGreen, kBlue, kWhite, kBlack}) {
        palette3.insert(palette3.end(), {p.b, p.g, p.r});
    }
    const Bytes rows8 = {3, 4, 0, 0, 0, 1, 2, 0};
    const Bytes rows4 = {0x34, 0x00, 0, 0, 0x01, 0x20, 0, 0};
    // 16 bits, 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, white 0x7FFF.
    const Bytes rows555 = {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0,
                           0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
    // 16 bits, 5-6-5 through bit fields.
    Bytes masks565;
    Put32(masks565, 0xF800);
    Put32(masks565, 0x07E0);
    Put32(masks565, 0x001F);
    const Bytes rows565 = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0, 0,
                           0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0};
    struct Case {
        const char* label;
        Bytes file;
        std::vector<std::vector<Rgb>> want;
    };
    std::vector<Case> cases = {
        {"24 bits, bottom-up", Bmp(3, 2, 24, 0, 40, {}, bottom24 + top24), shown},
        {"24 bits, top-down", Bmp(3, -2, 24, 0, 40, {}, top24 + bottom24), shown},
        {"24 bits, OS/2 header", Bmp(3, 2, 24, 0, 12, {}, bottom24 + top24), shown},
        {"32 bits, the fourth byte ignored", Bmp(3, 2, 32, 0, 40, {}, rows32), shown},
        {"8 bits, palette", Bmp(3, 2, 8, 0, 40, palette, rows8), shown},
        {"8 bits, OS/2 palette of three bytes", Bmp(3, 2, 8, 0, 12, palette3, rows8), shown},
        {"4 bits, palette", Bmp(3, 2, 4, 0, 40, palette, rows4), shown},
        {"16 bits, 5-5-5", Bmp(3, 2, 16, 0, 40, {}, rows555), shown},
        {"16 bits, 5-6-5 bit fields", Bmp(3, 2, 16, 3, 40, masks565, rows565), shown},
    };
    // 32 bits with an alpha mask (a version 5 header): half see-through lies over black.
    Bytes v5Rows;
    for (int i = 0; i < 2; ++i) {
        v5Rows.insert(v5Rows.end(), {0, 0, 255, 128}); // red, alpha 128
    }
    Bytes v5 = Bmp(2, 1, 32, 3, 124, {}, v5Rows);
    const size_t masks = 14 + 40;
    const uint32_t fields[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (size_t i = 0; i < 4; ++i) {
        for (size_t b = 0; b < 4; ++b) {
            v5[masks + i * 4 + b] = uint8_t(fields[i] >> (8 * b));
        }
    }
    cases.push_back({"32 bits, alpha over black", v5, {{{128, 0, 0}, {128, 0, 0}}}});
    // 1 bit: a two-colour palette, eight pixels a byte from the highest bit.
    Bytes mono;
    for (const Rgb& p : {kBlack, kWhite}) {
        mono.insert(mono.end(), {p.b, p.g, p.r, 0});
    }
    cases.push_back(
        {"1 bit",
         Bmp(10, 1, 1, 0, 40, mono, {0xA5, 0x80, 0, 0}),
         {{kWhite, kBlack, kWhite, kBlack, kBlack, kWhite, kBlack, kWhite, kWhite, kBlack}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        EXPECT_EQ(Decode(c.file, why), c.want);
        EXPECT_EQ(why, "");
    }
}

Bytes Jpeg(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 95));
    return Bytes(data.begin(), data.end());
}

TEST(PictureRowReader, JpegsInColourAndGreyAndReducedWhenAskedTo) {
    QImage colour(64, 32, QImage::Format_RGB32);
    colour.fill(qRgb(0, 0, 255));
    QImage grey(64, 32, QImage::Format_Grayscale8);
    grey.fill(QColor(200, 200, 200));
    for (const auto& [label, image, want] : {std::tuple{"colour", colour, Rgb{0, 0, 255}},
                                             std::tuple{"grey", grey, Rgb{200, 200, 200}}}) {
        SCOPED_TRACE(label);
        std::string why;
        const auto rows = Decode(Jpeg(image), why);
        ASSERT_EQ(rows.size(), 32u) << why;
        const Rgb got = rows[16][32];
        EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b),
                  12);
    }
    // A quarter of the size is enough: it is decoded at a quarter, never below.
    std::string why;
    auto reader = murivo::OpenPictureRows(Open(Jpeg(colour)), why);
    ASSERT_TRUE(reader) << why;
    EXPECT_EQ(reader->ShownSize().width, 64);
    const murivo::PictureSize reduced = reader->Start(0.2);
    EXPECT_EQ(reduced.width, 16);
    EXPECT_EQ(reduced.height, 8);
}

TEST(PictureRowReader, BrokenFilesFailWithAReason) {
    const Bytes good24 = Bmp(3, 2, 24, 0, 40, {}, Bytes(24, 0));
    Bytes cut(good24.begin(), good24.end() - 5);
    Bytes huge = Bmp(1 << 20, 2, 24, 0, 40, {}, Bytes(24, 0));
    const Bytes jpegHead = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    struct Case {
        const char* label;
        Bytes file;
    };
    for (const Case& c :
         {Case{"BMP rows cut short", cut}, Case{"BMP far too wide", huge},
          Case{"JPEG header only", jpegHead}, Case{"no picture at all", text}, Case{"empty", {}}}) {
        SCOPED_TRACE(c.label);
        std::string why;
        EXPECT_TRUE(Decode(c.file, why).empty());
        EXPECT_NE(why, "");
    }
}

} // namespace
