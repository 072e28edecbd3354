#include "platform/linux/BmpRowReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace murivo {
namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr int kMaxSide = 1 << 15;
constexpr size_t kBlockBytes = 256 * 1024;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Reads exactly `size` bytes at `offset`; false at the file's end or on an error.
bool ReadAt(int fd, void* out, size_t size, off_t offset) {
    auto* bytes = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    static Field Of(uint32_t mask) {
        Field field;
        field.mask = mask;
        if (mask != 0) {
            field.shift = std::countr_zero(mask);
            field.max = mask >> field.shift;
        }
        return field;
    }
    uint32_t Value(uint32_t pixel) const {
        return max == 0 ? 0 : (((pixel & mask) >> shift) * 255 + max / 2) / max;
    }
};

class BmpRows : public PictureRowReader {
public:
    BmpRows(int fd, const DecodeLimits& limits) : m_fd(fd), m_limits(limits) {}
    ~BmpRows() override { ::close(m_fd); }

    // 1: ready; 0: a kind left to others; -1: broken (m_error set).
    int ReadHeader() {
        uint8_t head[14 + 124] = {};
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !ReadAt(m_fd, head, 18, 0) ||
            std::memcmp(head, "BM", 2) != 0) {
            return Broken("not a BMP picture");
        }
        const uint32_t dataOffset = Le32(head + 10);
        const uint32_t headerSize = Le32(head + 14);
        if (headerSize != 12 && (headerSize < 40 || headerSize > 124)) {
            return Broken("unknown BMP header");
        }
        if (!ReadAt(m_fd, head + 18, headerSize - 4, 18)) {
            return Broken("the BMP header is cut short");
        }
        const uint8_t* h = head + 14;
        uint32_t compression = kRgb;
        uint32_t colours = 0;
        int32_t height = 0;
        size_t paletteEntry = 4;
        if (headerSize == 12) {
            m_width = Le16(h + 4);
            height = int16_t(Le16(h + 6));
            m_bits = Le16(h + 10);
            paletteEntry = 3;
        } else {
            m_width = int32_t(Le32(h + 4));
            height = int32_t(Le32(h + 8));
            m_bits = Le16(h + 14);
            compression = Le32(h + 16);
            colours = Le32(h + 32);
        }
        if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
            return 0;
        }
        m_topDown = height < 0;
        m_height = height < 0 ? -int64_t(height) : height;
        if (m_width <= 0 || m_height <= 0 || m_width > kMaxSide || m_height > kMaxSide) {
            return Broken("unsupported BMP size");
        }
        // Row by row it needs a block of rows only, however large it is.
        m_error = LimitsRefusal(int(m_width), int(m_height), 0, m_limits);
        if (!m_error.empty()) {
            return -1;
        }
        if (!SetUpPixels(h, headerSize, compression)) {
            return Broken("unsupported BMP pixel format");
        }
        if (m_bits <= 8 && !ReadPalette(dataOffset, headerSize, colours, paletteEntry)) {
            return Broken("the BMP palette is cut short");
        }
        m_stride = (size_t(m_width) * m_bits + 31) / 32 * 4;
        m_dataOffset = dataOffset;
        if (uint64_t(dataOffset) + uint64_t(m_stride) * uint64_t(m_height) >
            uint64_t(info.st_size)) {
            return Broken("the BMP pixel data is cut short");
        }
        return 1;
    }

    PictureSize ShownSize() const override { return {int(m_width), int(m_height)}; }

    PictureSize Start(double) override {
        m_block.resize(std::max<size_t>(1, kBlockBytes / m_stride) * m_stride);
        return ShownSize();
    }

    int ReadRows(uint8_t* rows, size_t stride, int maxRows) override {
        int done = 0;
        while (done < maxRows && m_nextRow < m_height) {
            if (m_blockRows == 0 && !FillBlock()) {
                return -1;
            }
            const int64_t indexInBlock = m_topDown ? m_blockUsed : m_blockRows - 1 - m_blockUsed;
            ConvertRow(m_block.data() + size_t(indexInBlock) * m_stride,
                       rows + stride * size_t(done));
            ++done;
            ++m_nextRow;
            if (++m_blockUsed == m_blockRows) {
                m_blockRows = 0;
            }
        }
        return done;
    }

    std::string Error() const override { return m_error; }

private:
    bool ReadPalette(uint32_t dataOffset, uint32_t headerSize, uint32_t colours,
                     size_t paletteEntry) {
        // As many entries as the header says, or as fit before the pixels when it says more.
        size_t count = colours != 0 ? std::min<size_t>(colours, 256) : size_t(1) << m_bits;
        if (dataOffset > 14 + headerSize) {
            count = std::min<size_t>(count, (dataOffset - 14 - headerSize) / paletteEntry);
        }
        // Indices past the palette's end are black.
        m_palette.fill({0, 0, 0, 255});
        std::vector<uint8_t> raw(count * paletteEntry);
        if (!ReadAt(m_fd, raw.data(), raw.size(), off_t(14 + headerSize))) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* bgr = raw.data() + i * paletteEntry;
            m_palette[i] = {bgr[0], bgr[1], bgr[2], 255};
        }
        return true;
    }

    int Broken(const char* why) {
        m_error = why;
        return -1;
    }

    bool SetUpPixels(const uint8_t* h, uint32_t headerSize, uint32_t compression) {
        uint32_t masks[4] = {};
        if (compression == kBitFields || compression == kAlphaBitFields) {
            if (m_bits != 16 && m_bits != 32) {
                return false;
            }
            const size_t count = compression == kAlphaBitFields ? 4 : 3;
            uint8_t raw[16] = {};
            if (headerSize >= 40 + 4 * count) {
                std::memcpy(raw, h + 40, 4 * count);
            } else if (!ReadAt(m_fd, raw, 4 * count, off_t(14 + headerSize))) {
                return false;
            }
            for (size_t i = 0; i < count; ++i) {
                masks[i] = Le32(raw + 4 * i);
            }
            if (headerSize >= 56) {
                masks[3] = Le32(h + 52);
            }
        } else if (m_bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (m_bits != 1 && m_bits != 4 && m_bits != 8 && m_bits != 24 && m_bits != 32) {
            return false;
        }
        m_red = Field::Of(masks[0]);
        m_green = Field::Of(masks[1]);
        m_blue = Field::Of(masks[2]);
        m_alpha = Field::Of(masks[3]);
        m_fields = masks[0] != 0;
        return true;
    }

    // Reads the next block of rows in the order they are shown.
    bool FillBlock() {
        const int64_t rows =
            std::min<int64_t>(int64_t(m_block.size() / m_stride), m_height - m_nextRow);
        const int64_t firstInFile = m_topDown ? m_nextRow : m_height - m_nextRow - rows;
        if (!ReadAt(m_fd, m_block.data(), size_t(rows) * m_stride,
                    off_t(m_dataOffset + uint64_t(firstInFile) * m_stride))) {
            m_error = "the BMP pixel data is cut short";
            return false;
        }
        m_blockRows = rows;
        m_blockUsed = 0;
        return true;
    }

    void ConvertRow(const uint8_t* in, uint8_t* out) const {
        const int width = int(m_width);
        if (m_bits == 24 || (m_bits == 32 && !m_fields)) {
            // Already blue, green, red.
            const int step = m_bits / 8;
            for (int x = 0; x < width; ++x, in += step, out += kPictureBytesPerPixel) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        } else if (m_bits <= 8) {
            const int perByte = 8 / m_bits;
            const uint32_t mask = (1u << m_bits) - 1;
            for (int x = 0; x < width; ++x, out += kPictureBytesPerPixel) {
                const int shift = 8 - m_bits * (x % perByte + 1);
                std::memcpy(out, m_palette[(in[x / perByte] >> shift) & mask].data(),
                            kPictureBytesPerPixel);
            }
        } else {
            const int step = m_bits / 8;
            for (int x = 0; x < width; ++x, in += step, out += kPictureBytesPerPixel) {
                const uint32_t pixel = step == 2 ? Le16(in) : Le32(in);
                // See-through parts lie over black.
                const uint32_t alpha = m_alpha.mask != 0 ? m_alpha.Value(pixel) : 255;
                out[0] = uint8_t((m_blue.Value(pixel) * alpha + 127) / 255);
                out[1] = uint8_t((m_green.Value(pixel) * alpha + 127) / 255);
                out[2] = uint8_t((m_red.Value(pixel) * alpha + 127) / 255);
                out[3] = 255;
            }
        }
    }

    int m_fd;
    DecodeLimits m_limits;
    int64_t m_width = 0;
    int64_t m_height = 0;
    int m_bits = 0;
    bool m_topDown = false;
    bool m_fields = false;
    Field m_red, m_green, m_blue, m_alpha;
    // Blue, green, red, 255: as the rows are written.
    std::array<std::array<uint8_t, kPictureBytesPerPixel>, 256> m_palette{};
    size_t m_stride = 0;
    uint64_t m_dataOffset = 0;
    std::vector<uint8_t> m_block;
    int64_t m_blockRows = 0;
    int64_t m_blockUsed = 0;
    int64_t m_nextRow = 0;
    std::string m_error;
};

} // namespace

std::unique_ptr<PictureRowReader> OpenBmpRows(int fd, std::string& why,
                                              const DecodeLimits& limits) {
    auto reader = std::make_unique<BmpRows>(fd, limits);
    const int state = reader->ReadHeader();
    if (state <= 0) {
        why = state < 0 ? reader->Error() : std::string();
        return nullptr;
    }
    return reader;
}

} // namespace murivo
