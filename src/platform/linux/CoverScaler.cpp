#include "platform/linux/CoverScaler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MURIVO_SCALER_AVX2 1
#endif

namespace murivo {
namespace {

constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;
constexpr int kPixel = CoverScaler::kBytesPerPixel;
constexpr int kMaxDownTaps = 64;

// The weights of an output are never negative and add up to one, so the sum of 8-bit values
// they weigh stays within 0..255: rounding is all that is left.
uint8_t Rounded(int32_t fixed) {
    return uint8_t((fixed + (1 << (kWeightBits - 1))) >> kWeightBits);
}

size_t RoundedUp(size_t bytes, size_t to) {
    return (bytes + to - 1) / to * to;
}

#if defined(__SSE2__)
// Two neighbouring weights, as the pairs _mm_madd_epi16 multiplies.
__m128i WeightPair(const int16_t* weights) {
    int32_t pair = 0;
    std::memcpy(&pair, weights, sizeof pair);
    return _mm_set1_epi32(pair);
}

// One row across: `taps` (even) weights for every output pixel, two input pixels at a time.
template <int FixedTaps>
void AcrossSse2(const uint8_t* in, const int* first, const int16_t* weights, int taps, int outWidth,
                uint8_t* out) {
    if (FixedTaps > 0) {
        taps = FixedTaps;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
    for (int x = 0; x < outWidth; ++x, weights += taps) {
        const uint8_t* pixels = in + size_t(first[x]) * kPixel;
        __m128i sum = half;
        for (int j = 0; j < taps; j += 2) {
            const __m128i two =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + size_t(j) * kPixel));
            // b0 b1 g0 g1 r0 r1 x0 x1, widened to 16 bits.
            const __m128i paired =
                _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, WeightPair(weights + j)));
        }
        sum = _mm_srai_epi32(sum, kWeightBits);
        sum = _mm_packs_epi32(sum, sum);
        const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
        std::memcpy(out + size_t(x) * kPixel, &pixel, sizeof pixel);
    }
}

// One row down from `taps` (even) rows, 16 bytes at a time; `bytes` is a multiple of 16.
void DownSse2(const uint8_t* const* rows, const int16_t* weights, int taps, size_t bytes,
              uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
    for (size_t i = 0; i < bytes; i += 16) {
        __m128i s0 = half, s1 = half, s2 = half, s3 = half;
        for (int j = 0; j < taps; j += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j + 1] + i));
            const __m128i w = WeightPair(weights + j);
            const __m128i low = _mm_unpacklo_epi8(a, b);
            const __m128i high = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), w));
        }
        const __m128i first =
            _mm_packs_epi32(_mm_srai_epi32(s0, kWeightBits), _mm_srai_epi32(s1, kWeightBits));
        const __m128i second =
            _mm_packs_epi32(_mm_srai_epi32(s2, kWeightBits), _mm_srai_epi32(s3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
}
#endif

#if defined(MURIVO_SCALER_AVX2)
// Where most processors have it, AVX2 does two output pixels (across) or 32 bytes (down) in
// one pass of the same steps.
const bool s_hasAvx2 = __builtin_cpu_supports("avx2");
std::atomic<bool> s_avx2Allowed{true};

// The weight pairs of two neighbouring output pixels, as AcrossAvx2 takes them: for each pair
// of taps, eight 32-bit words, the first pixel's pair four times, then the second's.
std::vector<int32_t> AvxWeightPairs(const int16_t* weights, int taps, int outWidth) {
    const int pairs = taps / 2;
    std::vector<int32_t> laidOut(size_t((outWidth + 1) / 2) * size_t(pairs) * 8, 0);
    for (int x = 0; x < outWidth; ++x) {
        for (int k = 0; k < pairs; ++k) {
            int32_t pair = 0;
            std::memcpy(&pair, weights + size_t(x) * size_t(taps) + size_t(2 * k), sizeof pair);
            int32_t* lane = laidOut.data() + (size_t(x / 2) * size_t(pairs) + size_t(k)) * 8 +
                            size_t(x % 2) * 4;
            std::fill(lane, lane + 4, pair);
        }
    }
    return laidOut;
}

// The sums of two output pixels, one in each 128-bit lane.
template <int Taps>
__attribute__((target("avx2"))) __m256i SumTwoAvx2(const uint8_t* a, const uint8_t* b,
                                                   const int32_t* pairs) {
    // Pixels p0 p1 (and p2 p3) of a lane to b0 b1 g0 g1 r0 r1 x0 x1 in 16 bits.
    const __m256i taps01 = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                                            0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i taps23 =
        _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12,
                         -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i pixels =
        Taps == 4
            ? _mm256_inserti128_si256(
                  _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1)
            : _mm256_inserti128_si256(
                  _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), 1);
    __m256i sum = _mm256_add_epi32(
        _mm256_set1_epi32(1 << (kWeightBits - 1)),
        _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, taps01),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs))));
    if (Taps == 4) {
        sum = _mm256_add_epi32(
            sum,
            _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, taps23),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 8))));
    }
    return _mm256_srai_epi32(sum, kWeightBits);
}

// Across with two or four taps, four output pixels at a time.
template <int Taps>
__attribute__((target("avx2"))) void AcrossAvx2(const uint8_t* in, const int* first,
                                                const int16_t* weights, const int32_t* pairs,
                                                int outWidth, uint8_t* out) {
    static_assert(Taps == 2 || Taps == 4);
    constexpr int kStep = Taps / 2 * 8; // words of `pairs` per two outputs
    const auto at = [&](int x) { return in + size_t(first[x]) * kPixel; };
    // The four pixels' words come out as x, x+2, x, x+2 | x+1, x+3, ...: put them in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    int x = 0;
    for (; x + 4 <= outWidth; x += 4, pairs += 2 * kStep) {
        const __m256i first2 = SumTwoAvx2<Taps>(at(x), at(x + 1), pairs);
        const __m256i second2 = SumTwoAvx2<Taps>(at(x + 2), at(x + 3), pairs + kStep);
        __m256i packed = _mm256_packs_epi32(first2, second2);
        packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(packed, packed), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * kPixel),
                         _mm256_castsi256_si128(packed));
    }
    if (x < outWidth) {
        AcrossSse2<Taps>(in, first + x, weights + size_t(x) * Taps, Taps, outWidth - x,
                         out + size_t(x) * kPixel);
    }
}

// Down, 32 bytes at a time; `bytes` is a multiple of 32.
__attribute__((target("avx2"))) void DownAvx2(const uint8_t* const* rows, const int16_t* weights,
                                              int taps, size_t bytes, uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(1 << (kWeightBits - 1));
    for (size_t i = 0; i < bytes; i += 32) {
        __m256i s0 = half, s1 = half, s2 = half, s3 = half;
        for (int j = 0; j < taps; j += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j + 1] + i));
            int32_t pair = 0;
            std::memcpy(&pair, weights + j, sizeof pair);
            const __m256i w = _mm256_set1_epi32(pair);
            const __m256i low = _mm256_unpacklo_epi8(a, b);
            const __m256i high = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero), w));
        }
        // Every step stays within its 128-bit lane, so the bytes come out in order.
        const __m256i first = _mm256_packs_epi32(_mm256_srai_epi32(s0, kWeightBits),
                                                 _mm256_srai_epi32(s1, kWeightBits));
        const __m256i second = _mm256_packs_epi32(_mm256_srai_epi32(s2, kWeightBits),
                                                  _mm256_srai_epi32(s3, kWeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(first, second));
    }
}
#endif

// The same for any tap count and any row: one channel at a time.
void AcrossPlain(const uint8_t* in, const int* first, const int* counts, const int16_t* weights,
                 int taps, int outWidth, uint8_t* out) {
    for (int x = 0; x < outWidth; ++x, weights += taps) {
        const uint8_t* pixels = in + size_t(first[x]) * kPixel;
        for (int c = 0; c < kPixel; ++c) {
            int32_t sum = 0;
            for (int j = 0; j < counts[x]; ++j) {
                sum += pixels[j * kPixel + c] * weights[j];
            }
            out[size_t(x) * kPixel + size_t(c)] = Rounded(sum);
        }
    }
}

void DownPlain(const uint8_t* const* rows, const int16_t* weights, int count, size_t bytes,
               uint8_t* out) {
    for (size_t i = 0; i < bytes; ++i) {
        int32_t sum = 0;
        for (int j = 0; j < count; ++j) {
            sum += rows[j][i] * weights[j];
        }
        out[i] = Rounded(sum);
    }
}

// The triangle filter's weights for the output pixel centred at `centre` in an input of
// `inLength` pixels, each divided by their sum and without taps of weight 0 at either end: at most
// `span` of them into `r`, the input pixel the first one weighs into `first`. Returns how many.
int TriangleWeights(double centre, double support, int inLength, int span, double* r, int& first) {
    first = std::max(0, int(std::floor(centre - support)));
    const int end = std::min(inLength, int(std::ceil(centre + support)));
    int count = std::min(end - first, span);
    double total = 0;
    for (int j = 0; j < count; ++j) {
        const double distance = std::abs((first + j + 0.5 - centre) / support);
        r[j] = std::max(0.0, 1.0 - distance);
        total += r[j];
    }
    if (count <= 0 || total <= 0) {
        // Nothing inside the picture: take its nearest pixel.
        first = std::clamp(int(centre), 0, inLength - 1);
        count = 1;
        r[0] = total = 1;
    }
    // Taps of weight 0 at either end cost as much as the others: drop them.
    int skip = 0;
    while (count - skip > 1 && r[skip] <= 0) {
        ++skip;
    }
    count -= skip;
    while (count > 1 && r[skip + count - 1] <= 0) {
        --count;
    }
    for (int j = 0; j < count; ++j) {
        r[j] = r[skip + j] / total;
    }
    first += skip;
    return count;
}

} // namespace

void CoverScaler::AllowAvx2(bool allowed) {
#if defined(MURIVO_SCALER_AVX2)
    s_avx2Allowed = allowed;
#else
    (void)allowed;
#endif
}

CropRect CentredCoverCrop(int width, int height, int outWidth, int outHeight) {
    const double scale = std::max(double(outWidth) / width, double(outHeight) / height);
    const double cropWidth = std::min(double(width), outWidth / scale);
    const double cropHeight = std::min(double(height), outHeight / scale);
    return {(width - cropWidth) / 2, (height - cropHeight) / 2, cropWidth, cropHeight};
}

CoverScaler::Taps CoverScaler::MakeTaps(int inLength, double start, double length, int outLength) {
    Taps taps;
    taps.first.resize(size_t(outLength));
    taps.count.resize(size_t(outLength));
    const double scale = length / outLength;
    if (scale == 1 && start == std::floor(start) && start >= 0 && start + outLength <= inLength) {
        taps.identity = true;
        taps.maxTaps = 2;
        taps.weights.assign(size_t(outLength) * 2, 0);
        for (int i = 0; i < outLength; ++i) {
            taps.first[size_t(i)] = int(start) + i;
            taps.count[size_t(i)] = 1;
            taps.weights[size_t(i) * 2] = kOne;
        }
        return taps;
    }
    // A triangle as wide as the step between output pixels (blurs nothing when enlarging); for
    // slight reductions plain linear interpolation, whose aliasing is not seen there and which
    // needs two taps.
    const double support = scale < 1.25 ? 1.0 : scale;
    const int span = int(std::ceil(2 * support)) + 1;
    std::vector<int> firsts(static_cast<size_t>(outLength));
    std::vector<int> counts(static_cast<size_t>(outLength));
    std::vector<double> raw(size_t(outLength) * size_t(span));
    int maxTaps = 1;
    for (int i = 0; i < outLength; ++i) {
        double* r = raw.data() + size_t(i) * size_t(span);
        const double centre = start + (i + 0.5) * scale;
        counts[size_t(i)] = TriangleWeights(centre, support, inLength, span, r, firsts[size_t(i)]);
        maxTaps = std::max(maxTaps, counts[size_t(i)]);
    }
    // Every output gets the same even number of weights (the unused ones 0), starting where all
    // of them stay inside the input: the loops over them take pixels in pairs, a fixed count.
    taps.maxTaps = maxTaps + maxTaps % 2;
    taps.weights.assign(size_t(outLength) * size_t(taps.maxTaps), 0);
    for (int i = 0; i < outLength; ++i) {
        const double* r = raw.data() + size_t(i) * size_t(span);
        const int first = firsts[size_t(i)];
        const int placed = std::clamp(first, 0, std::max(0, inLength - taps.maxTaps));
        int16_t* weights = taps.weights.data() + size_t(i) * size_t(taps.maxTaps);
        int sum = 0;
        for (int j = 0; j < counts[size_t(i)]; ++j) {
            const int at = first + j - placed;
            weights[at] = int16_t(std::lround(r[j] * kOne));
            sum += weights[at];
        }
        // Rounding must not brighten or darken a flat area.
        weights[std::max_element(weights, weights + taps.maxTaps) - weights] += int16_t(kOne - sum);
        taps.first[size_t(i)] = placed;
        taps.count[size_t(i)] = std::min(taps.maxTaps, inLength - placed);
    }
    return taps;
}

CoverScaler::CoverScaler(int sourceWidth, int sourceHeight, CropRect crop, int outWidth,
                         int outHeight)
    : m_sourceWidth(sourceWidth), m_outWidth(outWidth), m_outHeight(outHeight),
      m_stride(RoundedUp(size_t(outWidth) * kPixel, 32)) {
    // Averaging blocks while reading is cheap and exact; the filter then has little left to do.
    const double scale = std::min(crop.width / outWidth, crop.height / outHeight);
    m_block = scale >= 2 ? std::min(16, int(scale)) : 1;
    m_reducedWidth = std::max(1, sourceWidth / m_block);
    m_reducedHeight = std::max(1, sourceHeight / m_block);
    m_across = MakeTaps(m_reducedWidth, crop.x / m_block, crop.width / m_block, outWidth);
    m_down = MakeTaps(m_reducedHeight, crop.y / m_block, crop.height / m_block, outHeight);
#if defined(MURIVO_SCALER_AVX2)
    m_avx2 = s_hasAvx2 && s_avx2Allowed;
    if (m_avx2 && !m_across.identity && m_reducedWidth >= m_across.maxTaps &&
        (m_across.maxTaps == 2 || m_across.maxTaps == 4)) {
        m_acrossPairs = AvxWeightPairs(m_across.weights.data(), m_across.maxTaps, outWidth);
    }
#endif
    m_firstColumn = m_across.first.front();
    m_endColumn = m_across.first.back() + m_across.count.back();
    m_lastSourceRow =
        std::min(sourceHeight - 1, (m_down.first.back() + m_down.count.back()) * m_block - 1);
    if (m_block > 1) {
        m_sums.assign(size_t(m_reducedWidth) * kPixel, 0);
        m_reduced.assign(size_t(m_reducedWidth) * kPixel, 0);
    }
    if (!(m_across.identity && m_down.identity)) {
        m_ringRows = m_down.maxTaps + 1;
        m_ring.assign(size_t(m_ringRows) * m_stride, 0);
    }
}

void CoverScaler::BlockRow(const uint8_t* row) {
    const int from = m_firstColumn * m_block;
    const int to = std::min(m_sourceWidth, m_endColumn * m_block);
    uint32_t* sums = m_sums.data() + size_t(m_firstColumn) * kPixel;
    for (int x = from, k = 0; x < to; ++x) {
        for (int c = 0; c < kPixel; ++c) {
            sums[c] += row[size_t(x) * kPixel + size_t(c)];
        }
        if (++k == m_block) {
            k = 0;
            sums += kPixel;
        }
    }
}

const uint8_t* CoverScaler::ReduceBlocks() {
    // Dividing by the block's area through its reciprocal: exact for these sums, and far
    // cheaper than a division per channel.
    const uint64_t area = uint64_t(m_block) * uint64_t(m_block);
    const uint64_t reciprocal = ((uint64_t(1) << 32) + area - 1) / area;
    for (size_t i = size_t(m_firstColumn) * kPixel; i < size_t(m_endColumn) * kPixel; ++i) {
        m_reduced[i] = uint8_t(((m_sums[i] + area / 2) * reciprocal) >> 32);
        m_sums[i] = 0;
    }
    return m_reduced.data();
}

void CoverScaler::ResampleAcross(const uint8_t* reduced, uint8_t* out) const {
    const int* first = m_across.first.data();
    const int16_t* weights = m_across.weights.data();
    const int taps = m_across.maxTaps;
    if (m_across.identity) {
        std::memcpy(out, reduced + size_t(m_firstColumn) * kPixel, size_t(m_outWidth) * kPixel);
        return;
    }
#if defined(MURIVO_SCALER_AVX2)
    if (!m_acrossPairs.empty()) {
        const int32_t* pairs = m_acrossPairs.data();
        return taps == 2 ? AcrossAvx2<2>(reduced, first, weights, pairs, m_outWidth, out)
                         : AcrossAvx2<4>(reduced, first, weights, pairs, m_outWidth, out);
    }
#endif
#if defined(__SSE2__)
    if (m_reducedWidth >= taps) {
        switch (taps) {
        case 2:
            return AcrossSse2<2>(reduced, first, weights, taps, m_outWidth, out);
        case 4:
            return AcrossSse2<4>(reduced, first, weights, taps, m_outWidth, out);
        case 6:
            return AcrossSse2<6>(reduced, first, weights, taps, m_outWidth, out);
        default:
            return AcrossSse2<0>(reduced, first, weights, taps, m_outWidth, out);
        }
    }
#endif
    AcrossPlain(reduced, first, m_across.count.data(), weights, taps, m_outWidth, out);
}

void CoverScaler::ResampleDown(int first, int count, const int16_t* weights, uint8_t* out) const {
    const uint8_t* rows[kMaxDownTaps];
    const int taps = std::min(count, kMaxDownTaps);
    for (int j = 0; j < taps; ++j) {
        rows[j] = m_ring.data() + size_t((first + j) % m_ringRows) * m_stride;
    }
#if defined(MURIVO_SCALER_AVX2)
    if (m_avx2 && taps == m_down.maxTaps) {
        return DownAvx2(rows, weights, taps, m_stride, out);
    }
#endif
#if defined(__SSE2__)
    if (taps == m_down.maxTaps) {
        return DownSse2(rows, weights, taps, m_stride, out);
    }
#endif
    DownPlain(rows, weights, taps, size_t(m_outWidth) * kPixel, out);
}

int CoverScaler::PushRow(const uint8_t* row) {
    m_outRows.clear();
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
    const uint8_t* reduced = row;
    if (m_block > 1) {
        BlockRow(row);
        if (m_sourceRow % m_block != 0) {
            return 0;
        }
        reduced = ReduceBlocks();
    }
    if (m_across.identity && m_down.identity) {
        // Nothing to scale either way: the output row is a part of this one.
        m_outRows.push_back(reduced + size_t(m_firstColumn) * kPixel);
        ++m_nextOut;
        return 1;
    }
    uint8_t* across = RingRow(reducedRow);
    ResampleAcross(reduced, across);
    if (m_down.identity) {
        m_outRows.push_back(across);
        ++m_nextOut;
        return 1;
    }

    int ready = 0;
    while (m_nextOut + ready < m_outHeight) {
        const size_t i = size_t(m_nextOut + ready);
        if (m_down.first[i] + m_down.count[i] - 1 > reducedRow) {
            break;
        }
        ++ready;
    }
    if (m_out.size() < size_t(ready) * m_stride) {
        m_out.resize(size_t(ready) * m_stride);
    }
    for (int k = 0; k < ready; ++k, ++m_nextOut) {
        const size_t i = size_t(m_nextOut);
        uint8_t* out = m_out.data() + size_t(k) * m_stride;
        ResampleDown(m_down.first[i], m_down.count[i],
                     m_down.weights.data() + i * size_t(m_down.maxTaps), out);
        m_outRows.push_back(out);
    }
    return ready;
}

} // namespace murivo
