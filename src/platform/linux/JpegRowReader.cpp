#include "platform/linux/JpegRowReader.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace murivo {
namespace {

// Large reads keep libjpeg on its fast Huffman path, which drops out near a buffer's end.
constexpr size_t kReadBuffer = 256 * 1024;

struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void QuietWarning(j_common_ptr, int) {}

struct FileSource {
    jpeg_source_mgr base{};
    int fd = -1;
    std::vector<JOCTET> buffer;
    bool failed = false;
};

void InitSource(j_decompress_ptr) {}

boolean FillBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    ssize_t got = -1;
    do {
        got = ::read(source->fd, source->buffer.data(), source->buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // A cut file: hand libjpeg an end marker so it finishes with what it has, as others do.
        static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
        source->failed = got < 0;
        source->base.next_input_byte = kEnd;
        source->base.bytes_in_buffer = sizeof kEnd;
        WARNMS(info, JWRN_JPEG_EOF);
        return TRUE;
    }
    source->base.next_input_byte = source->buffer.data();
    source->base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    while (count > long(source->base.bytes_in_buffer)) {
        count -= long(source->base.bytes_in_buffer);
        FillBuffer(info);
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

uint16_t Read16(const uint8_t* p, bool little) {
    return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t* p, bool little) {
    return little ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                  : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The Exif orientation (1 to 8) of the first IFD, 1 when there is none.
int ExifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const uint8_t* data = marker->data;
        const size_t length = marker->data_length;
        if (marker->marker != JPEG_APP0 + 1 || length < 14 || std::memcmp(data, "Exif\0\0", 6)) {
            continue;
        }
        const uint8_t* tiff = data + 6;
        const size_t size = length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
            return 1;
        }
        const uint32_t ifd = Read32(tiff + 4, little);
        if (ifd > size - 2) {
            return 1;
        }
        const uint16_t entries = Read16(tiff + ifd, little);
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t at = size_t(ifd) + 2 + size_t(i) * 12;
            if (at + 12 > size) {
                break;
            }
            if (Read16(tiff + at, little) == 0x0112 && Read16(tiff + at + 2, little) == 3) {
                const int value = Read16(tiff + at + 8, little);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        return 1;
    }
    return 1;
}

// The smallest scale, in eighths, that is not below `minScale`, of those libjpeg-turbo decodes
// with its vector code: 1/8, 1/4, 1/2 and 1 (at 3/8, 5/8, 6/8 and 7/8, its plain C transforms
// cost more than decoding the larger power-of-two size). Decoding fewer pixels is cheaper than
// any later scaling of them.
unsigned EighthsFor(double minScale) {
    unsigned eighths = 8;
    while (eighths > 1 && double(eighths / 2) / 8.0 >= minScale) {
        eighths /= 2;
    }
    return eighths;
}

class JpegRows : public PictureRowReader {
public:
    explicit JpegRows(int fd) {
        m_source.fd = fd;
        m_source.buffer.resize(kReadBuffer);
        m_source.base.init_source = InitSource;
        m_source.base.fill_input_buffer = FillBuffer;
        m_source.base.skip_input_data = SkipInput;
        m_source.base.resync_to_restart = jpeg_resync_to_restart;
        m_source.base.term_source = TermSource;
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = ErrorExit;
        m_errors.base.emit_message = QuietWarning;
    }

    ~JpegRows() override {
        if (m_created) {
            jpeg_destroy_decompress(&m_info);
        }
        ::close(m_source.fd);
    }

    // False with Error() set when the header is unreadable; m_cmyk when libjpeg cannot give RGB.
    bool ReadHeader() {
        if (setjmp(m_errors.jump)) {
            return false;
        }
        jpeg_create_decompress(&m_info);
        m_created = true;
        m_info.src = &m_source.base;
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&m_info, TRUE);
        if (m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK) {
            m_cmyk = true;
            return false;
        }
        m_orientation = ExifOrientation(m_info);
        return true;
    }

    bool IsCmyk() const { return m_cmyk; }

    PictureSize ShownSize() const override {
        return Turned() ? PictureSize{int(m_info.image_height), int(m_info.image_width)}
                        : PictureSize{int(m_info.image_width), int(m_info.image_height)};
    }

    PictureSize Start(double minScale) override {
        m_info.scale_num = EighthsFor(minScale);
        m_info.scale_denom = 8;
#if defined(JCS_EXTENSIONS)
        // The rows' own byte order: no conversion afterwards.
        m_info.out_color_space = JCS_EXT_BGRX;
#else
        m_info.out_color_space = JCS_RGB;
#endif
        m_info.dct_method = JDCT_ISLOW;
        // At these scales smooth upsampling of the colour is as fast as the merged kind (both
        // have vector code) and looks better.
        m_info.do_fancy_upsampling = TRUE;
        if (setjmp(m_errors.jump)) {
            return {};
        }
        jpeg_start_decompress(&m_info);
        m_started = true;
        const int width = int(m_info.output_width);
        const int height = int(m_info.output_height);
        if (m_orientation != 1) {
            // Turning or mirroring needs the whole (already reduced) picture.
            m_whole.resize(size_t(width) * height * kPictureBytesPerPixel);
            while (int(m_info.output_scanline) < height) {
                uint8_t* row =
                    m_whole.data() + size_t(m_info.output_scanline) * width * kPictureBytesPerPixel;
                ReadScanline(row);
            }
        }
        return Turned() ? PictureSize{height, width} : PictureSize{width, height};
    }

    int ReadRows(uint8_t* rows, size_t stride, int maxRows) override {
        if (!m_started) {
            return -1;
        }
        if (m_orientation != 1) {
            return ReadOrientedRows(rows, stride, maxRows);
        }
        if (setjmp(m_errors.jump)) {
            return -1;
        }
        int done = 0;
        while (done < maxRows && m_info.output_scanline < m_info.output_height) {
            done += ReadScanline(rows + stride * size_t(done));
        }
        return m_source.failed ? -1 : done;
    }

    std::string Error() const override {
        return m_source.failed ? std::string(std::strerror(errno)) : std::string(m_errors.message);
    }

private:
    bool Turned() const {
        return m_orientation >= 5;
    }

    // One row into `out` as 4-byte pixels; libjpeg's errors jump to the caller's setjmp.
    int ReadScanline(uint8_t* out) {
#if defined(JCS_EXTENSIONS)
        JSAMPROW row = out;
        return int(jpeg_read_scanlines(&m_info, &row, 1));
#else
        const size_t width = m_info.output_width;
        m_rgb.resize(width * 3);
        JSAMPROW row = m_rgb.data();
        const int got = int(jpeg_read_scanlines(&m_info, &row, 1));
        for (size_t x = 0; x < width; ++x) {
            out[x * 4] = m_rgb[x * 3 + 2];
            out[x * 4 + 1] = m_rgb[x * 3 + 1];
            out[x * 4 + 2] = m_rgb[x * 3];
            out[x * 4 + 3] = 255;
        }
        return got;
#endif
    }

    int ReadOrientedRows(uint8_t* rows, size_t stride, int maxRows) {
        const int width = int(m_info.output_width);
        const int height = int(m_info.output_height);
        const PictureSize shown =
            Turned() ? PictureSize{height, width} : PictureSize{width, height};
        int done = 0;
        for (; done < maxRows && m_nextRow < shown.height; ++done, ++m_nextRow) {
            uint8_t* out = rows + stride * size_t(done);
            const int dy = m_nextRow;
            for (int dx = 0; dx < shown.width; ++dx) {
                // Where the shown pixel (dx, dy) is stored.
                int sx = dx;
                int sy = dy;
                switch (m_orientation) {
                case 2:
                    sx = width - 1 - dx;
                    break;
                case 3:
                    sx = width - 1 - dx;
                    sy = height - 1 - dy;
                    break;
                case 4:
                    sy = height - 1 - dy;
                    break;
                case 5:
                    sx = dy;
                    sy = dx;
                    break;
                case 6:
                    sx = dy;
                    sy = height - 1 - dx;
                    break;
                case 7:
                    sx = width - 1 - dy;
                    sy = height - 1 - dx;
                    break;
                case 8:
                    sx = width - 1 - dy;
                    sy = dx;
                    break;
                default:
                    break;
                }
                std::memcpy(out + dx * kPictureBytesPerPixel,
                            m_whole.data() + (size_t(sy) * width + sx) * kPictureBytesPerPixel,
                            kPictureBytesPerPixel);
            }
        }
        return done;
    }

    jpeg_decompress_struct m_info{};
    ErrorManager m_errors;
    FileSource m_source;
    bool m_created = false;
    bool m_started = false;
    bool m_cmyk = false;
    int m_orientation = 1;
    int m_nextRow = 0;
    std::vector<uint8_t> m_whole;
#if !defined(JCS_EXTENSIONS)
    std::vector<uint8_t> m_rgb;
#endif
};

} // namespace

std::unique_ptr<PictureRowReader> OpenJpegRows(int fd, std::string& why) {
    auto reader = std::make_unique<JpegRows>(fd);
    if (!reader->ReadHeader()) {
        why = reader->IsCmyk() ? std::string() : reader->Error();
        if (why.empty() && !reader->IsCmyk()) {
            why = "not a JPEG picture";
        }
        return nullptr;
    }
    return reader;
}

} // namespace murivo
