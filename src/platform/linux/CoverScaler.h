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

// Scales a stream of 8-bit RGB rows so that `crop` of the source exactly fills the output: first
// whole blocks of pixels are averaged (cheap, while reading), then a triangle filter resamples
// the rest of the way. Memory: a few rows, whatever the sizes.
class CoverScaler {
public:
    CoverScaler(int sourceWidth, int sourceHeight, CropRect crop, int outWidth, int outHeight);

    // Takes source rows in order, from 0. Returns the number of output rows now complete;
    // read each with OutputRow before the next PushRow.
    int PushRow(const std::uint8_t* rgb);
    // Row `i` of those PushRow just completed (0 = the first of them).
    const std::uint8_t* OutputRow(int i) const;
    int NextOutputRow() const { return m_nextOut; }
    bool Done() const { return m_nextOut == m_outHeight; }
    // Source rows past this one are not needed.
    int LastNeededSourceRow() const { return m_lastSourceRow; }

private:
    struct Taps {
        std::vector<int> first;
        std::vector<int> count;
        std::vector<std::int32_t> weights; // `maxTaps` per output, 14-bit fixed point
        int maxTaps = 0;
    };
    static Taps MakeTaps(int inLength, double start, double length, int outLength);

    void BlockRow(const std::uint8_t* rgb);
    void ResampleRow(const std::uint8_t* reduced);

    int m_sourceWidth;
    int m_block;        // side of the averaged blocks
    int m_reducedWidth; // after averaging
    int m_reducedHeight;
    int m_outWidth;
    int m_outHeight;
    Taps m_across;
    Taps m_down;
    int m_firstColumn = 0; // of the reduced row, the first and past-last ones the taps use
    int m_endColumn = 0;
    int m_lastSourceRow = 0;

    int m_sourceRow = 0;
    std::vector<std::uint32_t> m_sums; // one reduced row being summed
    std::vector<std::uint8_t> m_reduced;
    int m_ringRows = 0;
    std::vector<std::uint8_t> m_ring;     // rows resampled across, by reduced row modulo m_ringRows
    std::vector<std::int32_t> m_sumsDown; // one output row being summed
    int m_reducedRow = 0;
    int m_nextOut = 0;
    int m_completedFrom = 0;
    std::vector<std::uint8_t> m_out; // output rows completed by the last PushRow
};

} // namespace murivo
