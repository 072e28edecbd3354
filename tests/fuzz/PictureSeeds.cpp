// Writes the seeds of the picture fuzz target into the folder it is given: BMPs of every header,
// depth and compression the readers know, JPEGs of every coding, colour space and Exif
// orientation, a PNG for Qt's plugins, and the hostile files the readers must refuse.
// Usage: picture_seeds FOLDER

#include "PictureBytes.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <string>

using murivo::Bmp;
using murivo::Bytes;
using murivo::JpegRecipe;
using murivo::Put32;

namespace {

std::string g_folder;

void Seed(const std::string& name, const Bytes& bytes) {
    const std::string path = g_folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// Every pixel a different mix, so that no coding step is left with nothing to do.
void Pattern(int x, int y, JSAMPLE* out, int channels) {
    for (int c = 0; c < channels; ++c) {
        out[c] = JSAMPLE((x * 37 + y * 11 + c * 80) & 0xff);
    }
}

Bytes Jpeg(J_COLOR_SPACE input, J_COLOR_SPACE stored, bool progressive, bool arithmetic,
           int width = 24, int height = 16) {
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.input = input;
    recipe.stored = stored;
    recipe.progressive = progressive;
    recipe.arithmetic = arithmetic;
    const int channels = input == JCS_GRAYSCALE ? 1 : input == JCS_CMYK ? 4 : 3;
    recipe.channels = [channels](int x, int y, JSAMPLE* out) { Pattern(x, y, out, channels); };
    return murivo::EncodeJpeg(recipe);
}

void JpegSeeds() {
    Seed("baseline.jpg", Jpeg(JCS_RGB, JCS_YCbCr, false, false));
    Seed("progressive.jpg", Jpeg(JCS_RGB, JCS_YCbCr, true, false));
    Seed("arithmetic.jpg", Jpeg(JCS_RGB, JCS_YCbCr, false, true));
    Seed("arithmetic-progressive.jpg", Jpeg(JCS_RGB, JCS_YCbCr, true, true));
    Seed("grey.jpg", Jpeg(JCS_GRAYSCALE, JCS_GRAYSCALE, false, false));
    Seed("grey-progressive.jpg", Jpeg(JCS_GRAYSCALE, JCS_GRAYSCALE, true, false));
    Seed("rgb-stored.jpg", Jpeg(JCS_RGB, JCS_RGB, false, false));
    Seed("cmyk-adobe.jpg", Jpeg(JCS_CMYK, JCS_CMYK, false, false));
    Seed("ycck.jpg", Jpeg(JCS_CMYK, JCS_YCCK, true, false));
    JpegRecipe plain;
    plain.input = plain.stored = JCS_CMYK;
    plain.adobeMarker = false;
    plain.channels = [](int x, int y, JSAMPLE* out) { Pattern(x, y, out, 4); };
    Seed("cmyk-plain.jpg", murivo::EncodeJpeg(plain));
    const Bytes wide = Jpeg(JCS_RGB, JCS_YCbCr, false, false, 40, 8);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Seed("exif-" + std::to_string(orientation) + ".jpg",
             murivo::WithOrientation(wide, orientation));
    }
    // What must be refused, at once or after a bound.
    const Bytes progressive = Jpeg(JCS_RGB, JCS_YCbCr, true, false, 16, 16);
    Seed("claims-40000.jpg", murivo::WithClaimedSize(progressive, 40000, 40000));
    Seed("claims-16000.jpg", murivo::WithClaimedSize(progressive, 16000, 16000));
    Seed("turned-claims-65500.jpg",
         murivo::WithOrientation(murivo::WithClaimedSize(wide, 65500, 65500), 6));
    Seed("scans-1001.jpg", murivo::WithScans(progressive, 1001));
    Seed("cut.jpg", Bytes(progressive.begin(), progressive.begin() + progressive.size() * 2 / 3));
}

Bytes Palette(int entries, int bytesPerEntry) {
    Bytes palette;
    for (int i = 0; i < entries; ++i) {
        for (int b = 0; b < bytesPerEntry; ++b) {
            palette.push_back(std::uint8_t(i * 50 + b * 20));
        }
    }
    return palette;
}

// Rows of `width` pixels of `bits` each, padded to four bytes, in a pattern.
Bytes Rows(int width, int height, int bits) {
    const int stride = (width * bits + 31) / 32 * 4;
    Bytes rows(std::size_t(stride) * std::size_t(height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = std::uint8_t(i * 29 + 3);
    }
    return rows;
}

void BmpSeeds() {
    for (int bits : {1, 4, 8}) {
        Seed("palette-" + std::to_string(bits) + ".bmp",
             Bmp(5, 3, bits, 0, 40, Palette(1 << bits, 4), Rows(5, 3, bits)));
    }
    Seed("os2-8.bmp", Bmp(5, 3, 8, 0, 12, Palette(256, 3), Rows(5, 3, 8)));
    Seed("os2-24.bmp", Bmp(5, 3, 24, 0, 12, {}, Rows(5, 3, 24)));
    Seed("rgb-16.bmp", Bmp(5, 3, 16, 0, 40, {}, Rows(5, 3, 16)));
    Seed("rgb-24.bmp", Bmp(5, 3, 24, 0, 40, {}, Rows(5, 3, 24)));
    Seed("rgb-32.bmp", Bmp(5, 3, 32, 0, 40, {}, Rows(5, 3, 32)));
    Seed("top-down.bmp", Bmp(5, -3, 24, 0, 40, {}, Rows(5, 3, 24)));
    Bytes masks565;
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
        Put32(masks565, mask);
    }
    Seed("bitfields-565.bmp", Bmp(5, 3, 16, 3, 40, masks565, Rows(5, 3, 16)));
    Bytes masks32;
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
        Put32(masks32, mask);
    }
    Seed("alpha-bitfields.bmp", Bmp(5, 3, 32, 6, 40, masks32, Rows(5, 3, 32)));
    Bytes v5 = Bmp(5, 3, 32, 3, 124, {}, Rows(5, 3, 32));
    for (std::size_t i = 0; i < masks32.size(); ++i) {
        v5[14 + 40 + i] = masks32[i];
    }
    Seed("v5-alpha.bmp", v5);
    // Run-length coded, for Qt's reader: runs, a copied stretch, a jump, the ends of lines.
    const Bytes rle8 = {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 2, 5, 0, 0, 7, 6, 0, 1};
    Seed("rle8.bmp", Bmp(7, 4, 8, 1, 40, Palette(8, 4), rle8));
    const Bytes rle4 = {6, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 1, 1, 3, 0x89, 0, 1};
    Seed("rle4.bmp", Bmp(7, 4, 4, 2, 40, Palette(16, 4), rle4));
    Seed("rle8-claims-16384.bmp", Bmp(16384, 16384, 8, 1, 40, Palette(256, 4), {0, 1}));
}

void QtSeeds() {
    QImage image(9, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(x * 28, y * 50, 90, x * 30));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        std::exit(1);
    }
    Seed("alpha.png", Bytes(png.begin(), png.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    JpegSeeds();
    BmpSeeds();
    QtSeeds();
    return 0;
}
