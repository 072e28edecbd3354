// The picture scaler against what its filter must give: ramps stay ramps, sampled where each
// output pixel's centre falls in the source, and flat colours stay exactly flat.
#include "platform/linux/CoverScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Held as an int, so products with negative-capable ints stay signed; the casts to size_t widen
// each offset before it is multiplied.
constexpr int kPixel = murivo::CoverScaler::kBytesPerPixel;
// Red holds this one value in every source pixel, so a filter whose weights do not add up to
// exactly one shows at once as something other than 200.
constexpr uint8_t kFlat = 200;

// Blue rises by 2 a pixel to the right, green by 2 a pixel down (each pixel holds the ramp's
// value at its centre: 2x + 1); red is flat; the fourth byte is 255.
std::vector<uint8_t> SourceRow(int width, int y) {
    // The ramp has to fit a byte. The widest case, 128 pixels, ends at 2 * 127 + 1 = 255; a wider
    // source would wrap to 0 and break the ramp.
    std::vector<uint8_t> row(size_t(width) * kPixel);
    for (int x = 0; x < width; ++x) {
        uint8_t* pixel = row.data() + size_t(x) * kPixel;
        pixel[0] = uint8_t(2 * x + 1);
        pixel[1] = uint8_t(2 * y + 1);
        pixel[2] = kFlat;
        pixel[3] = 255;
    }
    return row;
}

// What one run gave: copies of the output rows in order, and how many source rows were fed in to
// get them.
struct Scaled {
    std::vector<std::vector<uint8_t>> rows;
    int pushed = 0;
};

// Feeds the scaler as a decoder would, row by row from the top, and stops at the earlier of Done()
// and the last row the scaler says it needs.
Scaled Scale(int width, int height, const murivo::CropRect& crop, int outWidth, int outHeight) {
    murivo::CoverScaler scaler(width, height, crop, outWidth, outHeight);
    Scaled scaled;
    for (int y = 0; y < height && !scaler.Done(); ++y) {
        // Each source row lives only until the next one, as the decoders' rows do.
        const std::vector<uint8_t> row = SourceRow(width, y);
        ++scaled.pushed;
        // A push can finish no output row, as when shrinking, or several, as when enlarging. They
        // are copied out before the next push, so nothing here depends on how long the scaler
        // keeps them.
        const int done = scaler.PushRow(row.data());
        for (int i = 0; i < done; ++i) {
            const uint8_t* out = scaler.OutputRow(i);
            scaled.rows.emplace_back(out, out + size_t(outWidth) * kPixel);
        }
        // Takes the scaler at its word: if it named too early a row, output rows would be missing
        // and the row count checked by the caller would be short.
        if (y == scaler.LastNeededSourceRow()) {
            break;
        }
    }
    return scaled;
}

// Every case with the AVX2 loops (where the processor has them) and with the SSE2 ones.
class CoverScalerTest : public testing::TestWithParam<bool> {
protected:
    // The switch is static and so shared by the whole process; TearDown turns AVX2 back on for
    // whatever runs next.
    void SetUp() override { murivo::CoverScaler::AllowAvx2(GetParam()); }
    void TearDown() override { murivo::CoverScaler::AllowAvx2(true); }
};

INSTANTIATE_TEST_SUITE_P(Vectors, CoverScalerTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& vectors) {
                             return vectors.param ? "Avx2WhereAvailable" : "Sse2";
                         });

TEST_P(CoverScalerTest, SamplesRampsAtEachOutputPixelsCentre) {
    struct Case {
        const char* label;
        int width, height;
        murivo::CropRect crop; // empty: the centred cover crop
        int outWidth, outHeight;
        // The largest allowed distance from the ramp, in byte steps. It is 0 where the answer is a
        // whole number: halving averages blue 1 and 3 to 2, which is twice the centre at 1.0.
        double tolerance;
    };
    const Case cases[] = {
        {"same size", 64, 48, {}, 64, 48, 0},
        {"cropped only, on whole pixels", 80, 48, {}, 64, 48, 0},
        {"cropped off-centre", 100, 60, {5, 7, 64, 48}, 64, 48, 0},
        {"halved by blocks alone", 128, 96, {}, 64, 48, 0},
        {"slightly smaller", 120, 90, {}, 100, 75, 1},
        {"slightly smaller, an odd width", 120, 90, {}, 99, 74, 1},
        {"smaller by half as much again", 120, 90, {}, 80, 60, 1},
        {"smaller by a third, an odd width", 120, 90, {}, 87, 65, 1},
        {"smaller by blocks and the filter", 120, 96, {}, 36, 28, 1.5},
        {"larger", 40, 30, {}, 100, 75, 1},
        {"larger one way, cropped the other", 40, 100, {}, 80, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const murivo::CropRect crop =
            c.crop.width > 0 ? c.crop
                             : murivo::CentredCoverCrop(c.width, c.height, c.outWidth, c.outHeight);
        const Scaled scaled = Scale(c.width, c.height, crop, c.outWidth, c.outHeight);
        // Must stop the test on a mismatch, because the loops below index rows by output position.
        ASSERT_EQ(int(scaled.rows.size()), c.outHeight);
        // Source pixels per output pixel: 120 to 100 gives 1.2, so output pixel 0 has its centre
        // at 0.5 * 1.2 = 0.6 and should be near 1.2.
        const double scaleX = crop.width / c.outWidth;
        const double scaleY = crop.height / c.outHeight;
        // Near the picture's edges the filter is cut off and leans inwards: not a ramp there.
        const double marginX = 2 * std::max(1.0, scaleX) + 1;
        // The margin is in source pixels and does not shrink when enlarging: 30 rows to 75 is a
        // scale of 0.4, yet the margin stays 2 * 1 + 1 = 3.
        const double marginY = 2 * std::max(1.0, scaleY) + 1;
        std::string wrong;
        for (int y = 0; y < c.outHeight; ++y) {
            const double centreY = crop.y + (y + 0.5) * scaleY;
            const bool insideY = centreY > marginY && centreY < c.height - marginY;
            for (int x = 0; x < c.outWidth; ++x) {
                const uint8_t* pixel = scaled.rows[size_t(y)].data() + size_t(x) * kPixel;
                const double centreX = crop.x + (x + 0.5) * scaleX;
                const bool insideX = centreX > marginX && centreX < c.width - marginX;
                // Twice the centre is the ramp itself, since pixel x has its centre at x + 0.5 and
                // holds 2x + 1. Red and the fourth byte get no such margin: they must be exact up
                // to the edges.
                const bool blueOk = !insideX || std::abs(pixel[0] - 2 * centreX) <= c.tolerance;
                const bool greenOk = !insideY || std::abs(pixel[1] - 2 * centreY) <= c.tolerance;
                if (!blueOk || !greenOk || pixel[2] != kFlat || pixel[3] != 255) {
                    wrong += " (" + std::to_string(x) + "," + std::to_string(y) +
                             ")=" + std::to_string(pixel[0]) + "/" + std::to_string(pixel[1]) +
                             "/" + std::to_string(pixel[2]) + "/" + std::to_string(pixel[3]) +
                             " want " + std::to_string(2 * centreX) + "/" +
                             std::to_string(2 * centreY);
                    // Keeps the failure message short. The break leaves only the current row, so a
                    // later bad row still adds its first mismatch.
                    if (wrong.size() > 400) {
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, "");
        // Reading stops where the crop ends.
        EXPECT_LE(scaled.pushed, int(std::ceil(crop.y + crop.height)) + 3);
    }
}

// Sources of one to three pixels, where the filter has hardly any neighbours to draw on and must
// still fill 50 by 30 pixels with the exact colour.
TEST_P(CoverScalerTest, TinyPicturesCoverTheOutputInTheirColour) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const murivo::CropRect crop = murivo::CentredCoverCrop(width, height, 50, 30);
        murivo::CoverScaler scaler(width, height, crop, 50, 30);
        std::vector<std::vector<uint8_t>> out;
        for (int y = 0; y < height; ++y) {
            std::vector<uint8_t> row(size_t(width) * kPixel);
            for (size_t i = 0; i < row.size(); i += kPixel) {
                row[i] = 10;
                row[i + 1] = 20;
                row[i + 2] = kFlat;
                row[i + 3] = 255;
            }
            // PushRow stands in the loop's initialiser so that each source row is pushed once, not
            // once per output row.
            for (int i = 0, done = scaler.PushRow(row.data()); i < done; ++i) {
                out.emplace_back(scaler.OutputRow(i), scaler.OutputRow(i) + 50 * kPixel);
            }
        }
        ASSERT_TRUE(scaler.Done());
        // Without this count, a scaler that gave no rows would pass the colour loop below
        // unchecked.
        ASSERT_EQ(out.size(), 30u);
        for (const auto& row : out) {
            for (size_t i = 0; i < row.size(); i += kPixel) {
                ASSERT_EQ(std::vector<uint8_t>(row.begin() + long(i), row.begin() + long(i) + 4),
                          (std::vector<uint8_t>{10, 20, kFlat, 255}));
            }
        }
    }
}

// The weights of every output pixel add up to exactly one: white stays 255 where rounding the
// many small weights of a strong reduction would leave them short (a crop narrower than the
// output's shape: the blocks follow the smaller reduction, the filter does the rest).
TEST_P(CoverScalerTest, WhiteStaysWhiteAtEveryReduction) {
    const struct {
        int width, height, outWidth, outHeight;
    } cases[] = {
        {640, 3, 5, 1},   {640, 640, 5, 5}, {1000, 7, 9, 1},
        {2112, 5, 31, 1}, {257, 97, 64, 9}, {4000, 3, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                     std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight));
        const murivo::CropRect crop{0, 0, double(c.width), double(c.height)};
        murivo::CoverScaler scaler(c.width, c.height, crop, c.outWidth, c.outHeight);
        const std::vector<uint8_t> white(size_t(c.width) * kPixel, 255);
        int rows = 0;
        int darker = 0;
        for (int y = 0; y < c.height && !scaler.Done(); ++y) {
            for (int i = 0, done = scaler.PushRow(white.data()); i < done; ++i, ++rows) {
                const uint8_t* out = scaler.OutputRow(i);
                darker += int(std::count_if(out, out + size_t(c.outWidth) * kPixel,
                                            [](uint8_t value) { return value != 255; }));
            }
        }
        EXPECT_EQ(rows, c.outHeight);
        EXPECT_EQ(darker, 0);
    }
}

} // namespace
