#include "platform/linux/CoverScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace murivo {
namespace {

constexpr int kWeightBits = 14;

// The weights of an output are never negative and add up to one, so the sum of 8-bit values
// they weigh stays within 0..255: rounding is all that is left (and the loops vectorise).
uint8_t Rounded(int32_t fixed) {
    return uint8_t((fixed + (1 << (kWeightBits - 1))) >> kWeightBits);
}

} // namespace

CropRect CentredCoverCrop(int width, int height, int outWidth, int outHeight) {
    const double scale = std::max(double(outWidth) / width, double(outHeight) / height);
    const double cropWidth = std::min(double(width), outWidth / scale);
    const double cropHeight = std::min(double(height), outHeight / scale);
    return {(width - cropWidth) / 2, (height - cropHeight) / 2, cropWidth, cropHeight};
}

CoverScaler::Taps CoverScaler::MakeTaps(int inLength, double start, double length, int outLength) {
    Taps taps;
    const double scale = length / outLength;
    // A triangle as wide as the step between output pixels (blurs nothing when enlarging); for
    // slight reductions plain linear interpolation, whose aliasing is not seen there and which
    // needs half the taps.
    const double support = scale < 1.25 ? 1.0 : scale;
    taps.maxTaps = int(std::ceil(2 * support)) + 1;
    taps.first.resize(size_t(outLength));
    taps.count.resize(size_t(outLength));
    taps.weights.assign(size_t(outLength) * size_t(taps.maxTaps), 0);
    std::vector<double> raw(size_t(taps.maxTaps));
    for (int i = 0; i < outLength; ++i) {
        const double centre = start + (i + 0.5) * scale;
        int first = std::max(0, int(std::floor(centre - support)));
        const int end = std::min(inLength, int(std::ceil(centre + support)));
        int count = std::min(end - first, taps.maxTaps);
        double total = 0;
        for (int j = 0; j < count; ++j) {
            const double distance = std::abs((first + j + 0.5 - centre) / support);
            raw[size_t(j)] = std::max(0.0, 1.0 - distance);
            total += raw[size_t(j)];
        }
        if (count <= 0 || total <= 0) {
            // Nothing inside the picture: take its nearest pixel.
            first = std::clamp(int(centre), 0, inLength - 1);
            count = 1;
            raw[0] = total = 1;
        }
        // Every output gets exactly maxTaps weights (the unused ones 0), starting where all of
        // them stay inside the input: the loops over them then have a fixed length.
        const int placed = std::clamp(first, 0, std::max(0, inLength - taps.maxTaps));
        int32_t* weights = taps.weights.data() + size_t(i) * size_t(taps.maxTaps);
        int32_t sum = 0;
        for (int j = 0; j < count; ++j) {
            const int at = first + j - placed;
            weights[at] = int32_t(std::lround(raw[size_t(j)] / total * (1 << kWeightBits)));
            sum += weights[at];
        }
        // Rounding must not brighten or darken a flat area.
        weights[std::max_element(weights, weights + taps.maxTaps) - weights] +=
            (1 << kWeightBits) - sum;
        taps.first[size_t(i)] = placed;
        taps.count[size_t(i)] = std::min(taps.maxTaps, inLength - placed);
    }
    return taps;
}

CoverScaler::CoverScaler(int sourceWidth, int sourceHeight, CropRect crop, int outWidth,
                         int outHeight)
    : m_sourceWidth(sourceWidth), m_outWidth(outWidth), m_outHeight(outHeight) {
    // Averaging blocks while reading is cheap and exact; the filter then has little left to do.
    const double scale = std::min(crop.width / outWidth, crop.height / outHeight);
    m_block = scale >= 2 ? std::min(16, int(scale)) : 1;
    m_reducedWidth = std::max(1, sourceWidth / m_block);
    m_reducedHeight = std::max(1, sourceHeight / m_block);
    m_across = MakeTaps(m_reducedWidth, crop.x / m_block, crop.width / m_block, outWidth);
    m_down = MakeTaps(m_reducedHeight, crop.y / m_block, crop.height / m_block, outHeight);
    m_firstColumn = m_across.first.front();
    m_endColumn = m_across.first.back() + m_across.count.back();
    m_lastSourceRow =
        std::min(sourceHeight - 1, (m_down.first.back() + m_down.count.back()) * m_block - 1);
    m_sums.assign(size_t(m_reducedWidth) * 3, 0);
    m_reduced.assign(size_t(m_reducedWidth) * 3, 0);
    m_ringRows = m_down.maxTaps + 1;
    m_ring.assign(size_t(m_ringRows) * size_t(outWidth) * 3, 0);
    m_sumsDown.assign(size_t(outWidth) * 3, 0);
}

void CoverScaler::BlockRow(const uint8_t* rgb) {
    const int from = m_firstColumn * m_block;
    const int to = std::min(m_sourceWidth, m_endColumn * m_block);
    uint32_t* sums = m_sums.data() + size_t(m_firstColumn) * 3;
    for (int x = from, k = 0; x < to; ++x) {
        sums[0] += rgb[x * 3];
        sums[1] += rgb[x * 3 + 1];
        sums[2] += rgb[x * 3 + 2];
        if (++k == m_block) {
            k = 0;
            sums += 3;
        }
    }
}

namespace {

// One row across: `Taps` weights for every output pixel (a fixed count lets the compiler unroll).
template <int Taps>
void AcrossFixed(const uint8_t* in, const int* first, const int32_t* weights, int outWidth,
                 uint8_t* out) {
    for (int x = 0; x < outWidth; ++x, weights += Taps, out += 3) {
        const uint8_t* pixel = in + size_t(first[x]) * 3;
        int32_t r = 0, g = 0, b = 0;
        for (int j = 0; j < Taps; ++j) {
            r += pixel[3 * j] * weights[j];
            g += pixel[3 * j + 1] * weights[j];
            b += pixel[3 * j + 2] * weights[j];
        }
        out[0] = Rounded(r);
        out[1] = Rounded(g);
        out[2] = Rounded(b);
    }
}

// One row down from `Taps` rows, for the usual small counts.
template <int Taps>
void DownFixed(const uint8_t* const* rows, const int32_t* weights, size_t bytes,
               uint8_t* __restrict out) {
    for (size_t i = 0; i < bytes; ++i) {
        int32_t sum = 0;
        for (int j = 0; j < Taps; ++j) {
            sum += rows[j][i] * weights[j];
        }
        out[i] = Rounded(sum);
    }
}

constexpr int kMaxDownTaps = 64;

} // namespace

void CoverScaler::ResampleRow(const uint8_t* reduced) {
    uint8_t* out = m_ring.data() + size_t(m_reducedRow % m_ringRows) * size_t(m_outWidth) * 3;
    const int* first = m_across.first.data();
    const int32_t* weights = m_across.weights.data();
    if (m_reducedWidth >= m_across.maxTaps) {
        switch (m_across.maxTaps) {
        case 3:
            return AcrossFixed<3>(reduced, first, weights, m_outWidth, out);
        case 5:
            return AcrossFixed<5>(reduced, first, weights, m_outWidth, out);
        case 7:
            return AcrossFixed<7>(reduced, first, weights, m_outWidth, out);
        default:
            break;
        }
    }
    for (int x = 0; x < m_outWidth; ++x) {
        const uint8_t* in = reduced + size_t(first[x]) * 3;
        const int32_t* w = weights + size_t(x) * size_t(m_across.maxTaps);
        int32_t r = 0, g = 0, b = 0;
        for (int j = 0, n = m_across.count[size_t(x)]; j < n; ++j, in += 3) {
            r += in[0] * w[j];
            g += in[1] * w[j];
            b += in[2] * w[j];
        }
        out[x * 3] = Rounded(r);
        out[x * 3 + 1] = Rounded(g);
        out[x * 3 + 2] = Rounded(b);
    }
}

int CoverScaler::PushRow(const uint8_t* rgb) {
    m_out.clear();
    if (Done() || m_sourceRow > m_lastSourceRow) {
        ++m_sourceRow;
        return 0;
    }
    const int reducedRow = m_sourceRow / m_block;
    const bool needed =
        reducedRow >= m_down.first[size_t(m_nextOut)] && reducedRow < m_reducedHeight;
    ++m_sourceRow;
    if (!needed) {
        return 0;
    }
    const uint8_t* reduced = rgb;
    if (m_block > 1) {
        BlockRow(rgb);
        if (m_sourceRow % m_block != 0) {
            return 0;
        }
        const uint32_t area = uint32_t(m_block * m_block);
        for (int i = m_firstColumn * 3; i < m_endColumn * 3; ++i) {
            m_reduced[size_t(i)] = uint8_t((m_sums[size_t(i)] + area / 2) / area);
            m_sums[size_t(i)] = 0;
        }
        reduced = m_reduced.data();
    }
    m_reducedRow = reducedRow;
    ResampleRow(reduced);

    const size_t rowBytes = size_t(m_outWidth) * 3;
    while (!Done()) {
        const int first = m_down.first[size_t(m_nextOut)];
        const int count = m_down.count[size_t(m_nextOut)];
        if (first + count - 1 > reducedRow) {
            break;
        }
        m_out.resize(m_out.size() + rowBytes);
        uint8_t* out = m_out.data() + m_out.size() - rowBytes;
        const int32_t* weights = m_down.weights.data() + size_t(m_nextOut) * size_t(m_down.maxTaps);
        const uint8_t* rows[kMaxDownTaps];
        for (int j = 0; j < count && j < kMaxDownTaps; ++j) {
            rows[j] = m_ring.data() + size_t((first + j) % m_ringRows) * rowBytes;
        }
        if (count == 3) {
            DownFixed<3>(rows, weights, rowBytes, out);
        } else if (count == 2) {
            DownFixed<2>(rows, weights, rowBytes, out);
        } else {
            int32_t* __restrict sums = m_sumsDown.data();
            std::fill(sums, sums + rowBytes, 0);
            for (int j = 0; j < count; ++j) {
                const uint8_t* __restrict in =
                    m_ring.data() + size_t((first + j) % m_ringRows) * rowBytes;
                const int32_t weight = weights[j];
                for (size_t i = 0; i < rowBytes; ++i) {
                    sums[i] += in[i] * weight;
                }
            }
            for (size_t i = 0; i < rowBytes; ++i) {
                out[i] = Rounded(sums[i]);
            }
        }
        ++m_nextOut;
    }
    return int(m_out.size() / rowBytes);
}

const uint8_t* CoverScaler::OutputRow(int i) const {
    return m_out.data() + size_t(i) * size_t(m_outWidth) * 3;
}

} // namespace murivo
