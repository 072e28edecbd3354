#pragma once

#include <cstdint>
#include <vector>

namespace murivo {

// The part of a picture (in its pixels, fractions allowed) that is to fill an output.
struct CropRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The centred part of a picture of `width` x `height` that has the output's aspect ratio: what
// covering the output and cutting off the overhang leaves.
CropRect CentredCoverCrop(int width, int height, int outWidth, int outHeight);

// Scales a stream of rows of 4-byte pixels (each byte a channel, all treated alike) so that
// `crop` of the source exactly fills the output: first whole blocks of pixels are averaged
// (cheap, while reading), then a triangle filter resamples the rest of the way. An axis whose
// crop already has the output's size and lies on whole pixels is only copied along. Memory: a
// few rows, whatever the sizes.
class CoverScaler {
public:
    static constexpr int kBytesPerPixel = 4;

    CoverScaler(int sourceWidth, int sourceHeight, CropRect crop, int outWidth, int outHeight);

    // Whether scalers made from now on use AVX2 where the processor has it (the default) or
    // the SSE2 loops that other processors run: tests check both.
    static void AllowAvx2(bool allowed);

    // Takes source rows in order, from 0. Returns the number of output rows now complete;
    // read each with OutputRow before the next PushRow, while `row` is still valid (an output
    // row may be a part of it).
    int PushRow(const std::uint8_t* row);
    // Row `i` of those PushRow just completed (0 = the first of them).
    const std::uint8_t* OutputRow(int i) const { return m_outRows[std::size_t(i)]; }
    int NextOutputRow() const { return m_nextOut; }
    bool Done() const { return m_nextOut == m_outHeight; }
    // Source rows past this one are not needed.
    int LastNeededSourceRow() const { return m_lastSourceRow; }

private:
    struct Taps {
        std::vector<int> first;
        std::vector<int> count;
        // `maxTaps` per output (an even number; the unused ones 0), 14-bit fixed point.
        std::vector<std::int16_t> weights;
        int maxTaps = 0;
        // Output i is input first[i] with weight one, for every i.
        bool identity = false;
    };
    static Taps MakeTaps(int inLength, double start, double length, int outLength);

    void BlockRow(const std::uint8_t* row);
    const std::uint8_t* ReduceBlocks();
    void ResampleAcross(const std::uint8_t* reduced, std::uint8_t* out) const;
    void ResampleDown(int first, int count, const std::int16_t* weights, std::uint8_t* out) const;
    std::uint8_t* RingRow(int reducedRow) {
        return m_ring.data() + std::size_t(reducedRow % m_ringRows) * m_stride;
    }

    int m_sourceWidth;
    int m_block;        // side of the averaged blocks
    int m_reducedWidth; // after averaging
    int m_reducedHeight;
    int m_outWidth;
    int m_outHeight;
    std::size_t m_stride; // of an output row, rounded up for whole vector loads
    Taps m_across;
    bool m_avx2 = false;
    std::vector<std::int32_t> m_acrossPairs; // m_across's weights laid out for AVX2, if used
    Taps m_down;
    int m_firstColumn = 0; // of the reduced row, the first and past-last ones the taps use
    int m_endColumn = 0;
    int m_lastSourceRow = 0;

    int m_sourceRow = 0;
    std::vector<std::uint32_t> m_sums; // one reduced row being summed
    std::vector<std::uint8_t> m_reduced;
    int m_ringRows = 0;
    std::vector<std::uint8_t> m_ring; // rows resampled across, by reduced row modulo m_ringRows
    int m_nextOut = 0;
    std::vector<std::uint8_t> m_out; // output rows completed by the last PushRow
    std::vector<const std::uint8_t*> m_outRows;
};

} // namespace murivo
