// The row decoders the root window backend reads pictures with: every BMP layout against the
// colours written into it, JPEGs in grey, colour and CMYK, what broken files give, and the
// refusal of files that claim more than the memory or the time a picture may take.
#include "platform/linux/PictureRowReader.h"

#include "PictureBytes.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using murivo::Bmp;
using murivo::Bytes;
using murivo::Put32;
using murivo::operator+;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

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

// A JPEG of one colour, written by libjpeg as `recipe` says; `samples` are the input's channels.
Bytes SolidJpeg(murivo::JpegRecipe recipe, std::vector<JSAMPLE> samples) {
    recipe.channels = [samples](int, int, JSAMPLE* out) {
        std::copy(samples.begin(), samples.end(), out);
    };
    return murivo::EncodeJpeg(recipe);
}

Bytes ProgressiveJpeg(int side) {
    murivo::JpegRecipe recipe;
    recipe.width = recipe.height = side;
    recipe.progressive = true;
    recipe.channels = [](int x, int y, JSAMPLE* out) {
        out[0] = JSAMPLE(x * 4);
        out[1] = JSAMPLE(y * 4);
        out[2] = 128;
    };
    return murivo::EncodeJpeg(recipe);
}

// What Start made of a picture: its size, or {0, 0} and why not (also when it did not open).
std::pair<murivo::PictureSize, std::string>
Started(const Bytes& bytes, const murivo::DecodeLimits& limits = {}, double minScale = 1.0) {
    std::string why;
    auto reader = murivo::OpenPictureRows(Open(bytes), why, limits);
    if (!reader) {
        return {{}, why};
    }
    const murivo::PictureSize size = reader->Start(minScale);
    return {size, size.width > 0 ? std::string() : reader->Error()};
}

TEST(PictureRowReader, RefusesWhatAHeaderClaimsBeyondTheMemoryAndPixelsAllowed) {
    const Bytes progressive = ProgressiveJpeg(16);
    murivo::JpegRecipe baselineRecipe;
    const Bytes baseline = SolidJpeg(baselineRecipe, {0, 0, 255});
    const Bytes turned = murivo::WithOrientation(baseline, 6);
    const auto claiming = [](const Bytes& jpeg, int side) {
        return murivo::WithClaimedSize(jpeg, side, side);
    };
    const auto runLengthBmp = [](int width, int height) {
        return Bmp(width, height, 8, 1, 40, Bytes(256 * 4, 0), {0, 1});
    };
    murivo::DecodeLimits small;
    small.memory = std::size_t(4) << 20;
    // How a refusal goes on after the claimed size; null: decoded.
    const char* const kMemory = " pixels would take ";
    const char* const kPixels = " pixels are more than the 268435456";
    const char* const kSide = " pixels are more than 65535 on a side";
    const char* const kDecoded = nullptr;
    struct Case {
        const char* label;
        Bytes file;
        murivo::DecodeLimits limits;
        double scale;
        const char* refusal;
    };
    const Case cases[] = {
        // The coefficients of every scan are kept for the whole picture.
        {"16000x16000 progressive", claiming(progressive, 16000), {}, 1.0 / 8, kMemory},
        {"2000x2000 progressive", claiming(progressive, 2000), {}, 1.0 / 8, kDecoded},
        {"2000x2000 progressive within 4 MiB", claiming(progressive, 2000), small, 1.0 / 8,
         kMemory},
        {"40000x40000 progressive", claiming(progressive, 40000), {}, 1.0 / 8, kPixels},
        {"65500x65500 progressive", claiming(progressive, 65500), {}, 1.0 / 8, kPixels},
        // Turning needs the whole picture at the scale it is decoded at.
        {"16000x16000 turned, at a half", claiming(turned, 16000), {}, 0.5, kMemory},
        {"16000x16000 turned, at an eighth", claiming(turned, 16000), {}, 1.0 / 8, kDecoded},
        // Row by row it needs a few rows only; but time grows with the pixels.
        {"16000x16000 baseline", claiming(baseline, 16000), {}, 1.0, kDecoded},
        {"40000x40000 baseline", claiming(baseline, 40000), {}, 1.0 / 8, kPixels},
        // The rows in hand grow with the width.
        {"70000x2 run-length BMP, through Qt", runLengthBmp(70000, 2), {}, 1.0, kSide},
        {"16384x16384 run-length BMP, through Qt", runLengthBmp(16384, 16384), {}, 1.0, kMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [size, why] = Started(c.file, c.limits, c.scale);
        if (c.refusal) {
            EXPECT_EQ(size.width, 0);
            const std::string label = c.label;
            EXPECT_NE(why.find(label.substr(0, label.find(' ')) + c.refusal), std::string::npos)
                << why;
        } else {
            EXPECT_GT(size.width, 0) << why;
        }
    }
}

TEST(PictureRowReader, RefusesAJpegOfTooManyScansAndStopsInsideOneWhenCancelled) {
    const Bytes progressive = ProgressiveJpeg(64);
    const std::atomic<bool> cancelled{true};
    murivo::DecodeLimits stopped;
    stopped.cancelled = &cancelled;
    struct Case {
        const char* label;
        Bytes file;
        murivo::DecodeLimits limits;
        std::string refusal; // empty when it decodes
    };
    const Case cases[] = {
        {"as many scans as allowed", murivo::WithScans(progressive, murivo::kMaxJpegScans), {}, ""},
        {"one more",
         murivo::WithScans(progressive, murivo::kMaxJpegScans + 1),
         {},
         "it has more than " + std::to_string(murivo::kMaxJpegScans) + " scans"},
        {"cancelled", murivo::WithScans(progressive, murivo::kMaxJpegScans), stopped, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [size, why] = Started(c.file, c.limits);
        EXPECT_EQ(why, c.refusal);
        EXPECT_EQ(size.width, c.refusal.empty() ? 64 : 0);
    }
    // Once started, reading the rows stops too.
    std::atomic<bool> later{false};
    murivo::DecodeLimits watched;
    watched.cancelled = &later;
    std::string why;
    auto reader = murivo::OpenPictureRows(Open(progressive), why, watched);
    ASSERT_TRUE(reader) << why;
    ASSERT_EQ(reader->Start(1.0).width, 64);
    later = true;
    std::vector<uint8_t> row(64 * 4);
    EXPECT_EQ(reader->ReadRows(row.data(), row.size(), 1), -1);
    EXPECT_EQ(reader->Error(), "cancelled");
}

// Orange as inks: no cyan, half magenta, full yellow, no black.
constexpr Rgb kOrange{255, 128, 0};
const std::vector<JSAMPLE> kOrangeInks = {0, 127, 255, 0};
const std::vector<JSAMPLE> kOrangeInverted = {255, 128, 0, 255};

bool NearOrange(const std::vector<std::vector<Rgb>>& rows) {
    if (rows.size() != 16 || rows[8].size() != 16) {
        return false;
    }
    const Rgb got = rows[8][8];
    return std::abs(got.r - kOrange.r) + std::abs(got.g - kOrange.g) +
               std::abs(got.b - kOrange.b) <=
           16;
}

TEST(PictureRowReader, ShowsCmykAndYcckJpegsInTheirColours) {
    murivo::JpegRecipe cmyk;
    cmyk.input = JCS_CMYK;
    cmyk.stored = JCS_CMYK;
    murivo::JpegRecipe plainCmyk = cmyk;
    plainCmyk.adobeMarker = false;
    murivo::JpegRecipe ycck = cmyk;
    ycck.stored = JCS_YCCK;
    // ImageMagick writes its CMYK as Adobe's programs do.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString made = folder.filePath("cmyk.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "16x16", "xc:rgb(255,128,0)", "-colorspace",
                                            "CMYK", "-quality", "95", made}),
              0);
    QFile file(made);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray magick = file.readAll();
    struct Case {
        const char* label;
        Bytes file;
    };
    const Case cases[] = {
        {"CMYK without Adobe's marker, inks as they are", SolidJpeg(plainCmyk, kOrangeInks)},
        {"Adobe's CMYK, inks inverted", SolidJpeg(cmyk, kOrangeInverted)},
        {"Adobe's YCCK", SolidJpeg(ycck, kOrangeInverted)},
        {"ImageMagick's CMYK", Bytes(magick.begin(), magick.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        const auto rows = Decode(c.file, why);
        EXPECT_EQ(why, "");
        EXPECT_TRUE(NearOrange(rows));
    }
}

// The JPEG cut in the middle of its first scan's data.
Bytes InFirstScan(const Bytes& jpeg) {
    const std::vector<std::size_t> starts = murivo::JpegSegments(jpeg);
    size_t i = 0;
    while (jpeg[starts[i] + 1] != 0xDA) {
        ++i;
    }
    return Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t((starts[i] + starts[i + 1]) / 2));
}

TEST(PictureRowReader, AJpegCutShortDecodesAsFarAsItGoesAndSaysSo) {
    const Bytes whole = ProgressiveJpeg(64);
    murivo::JpegRecipe recipe;
    recipe.width = recipe.height = 64;
    recipe.channels = [](int x, int y, JSAMPLE* out) {
        out[0] = JSAMPLE(x * 4);
        out[1] = JSAMPLE(y * 4);
        out[2] = JSAMPLE(x ^ y);
    };
    const Bytes baseline = murivo::EncodeJpeg(recipe);
    for (const auto& [label, file, cut] :
         {std::tuple{"progressive", whole, false},
          std::tuple{"progressive, cut in its first scan", InFirstScan(whole), true},
          std::tuple{"baseline", baseline, false},
          std::tuple{
              "baseline, cut",
              Bytes(baseline.begin(), baseline.begin() + std::ptrdiff_t(baseline.size() / 2)),
              true}}) {
        SCOPED_TRACE(label);
        std::string why;
        auto reader = murivo::OpenPictureRows(Open(file), why);
        ASSERT_TRUE(reader) << why;
        ASSERT_EQ(reader->Start(1.0).height, 64) << reader->Error();
        std::vector<uint8_t> rows(64 * 64 * 4);
        EXPECT_EQ(reader->ReadRows(rows.data(), 64 * 4, 64), 64);
        EXPECT_EQ(reader->Warning(), cut ? "the file ends early" : "");
    }
}

} // namespace
