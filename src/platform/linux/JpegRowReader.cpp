#include "platform/linux/JpegRowReader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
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

// Ends the decoding with `why`, as an error of libjpeg's own would: at the caller's setjmp.
// Nothing with a destructor may live in the frames it jumps over.
[[noreturn]] void Stop(j_common_ptr info, const char* why) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", why);
    std::longjmp(errors->jump, 1);
}

// libjpeg calls it before every step of its input: between the rows of a scan and at each
// scan's start, the only way into a long jpeg_start_decompress.
struct Progress {
    jpeg_progress_mgr base{};
    const std::atomic<bool>* cancelled = nullptr;
};

void OnProgress(j_common_ptr info) {
    const auto* progress = reinterpret_cast<Progress*>(info->progress);
    if (progress->cancelled && progress->cancelled->load(std::memory_order_relaxed)) {
        Stop(info, "cancelled");
    }
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
        static const std::string tooMany =
            "it has more than " + std::to_string(kMaxJpegScans) + " scans";
        Stop(info, tooMany.c_str());
    }
}

void QuietWarning(j_common_ptr, int) {}

struct FileSource {
    jpeg_source_mgr base{};
    int fd = -1;
    std::vector<JOCTET> buffer;
    bool failed = false;
    bool cutShort = false;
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
        source->cutShort = true;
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

// Where the shown pixel (dx, dy) of a picture stored as width x height lies, for each Exif
// orientation.
void StoredPixel(int orientation, int width, int height, int dx, int dy, int& sx, int& sy) {
    sx = dx;
    sy = dy;
    switch (orientation) {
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
}

// The coefficients libjpeg keeps for the whole picture when its scans do not each hold every
// component at once (progressive, or one scan per component): 64 of 2 bytes per block.
std::size_t CoefficientBytes(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode && info.comps_in_scan >= info.num_components) {
        return 0;
    }
    const auto roundUp = [](std::size_t value, std::size_t to) {
        return (value + to - 1) / to * to;
    };
    std::size_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, std::size_t(component.h_samp_factor)) *
                 roundUp(component.height_in_blocks, std::size_t(component.v_samp_factor)) *
                 DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// A CMYK row of libjpeg's into 4-byte pixels. Adobe's programs, which mark their files, store
// the inks inverted (255 is none); other encoders store them as they are.
void CmykToPixels(const uint8_t* cmyk, std::size_t width, bool inverted, uint8_t* out) {
    for (std::size_t x = 0; x < width; ++x, cmyk += 4, out += kPictureBytesPerPixel) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        const auto channel = [&](uint8_t ink) {
            const unsigned left = inverted ? ink : 255u - ink;
            return uint8_t((left * k + 127) / 255);
        };
        out[0] = channel(cmyk[2]);
        out[1] = channel(cmyk[1]);
        out[2] = channel(cmyk[0]);
        out[3] = 255;
    }
}

void RgbToPixels(const uint8_t* rgb, std::size_t width, uint8_t* out) {
    for (std::size_t x = 0; x < width; ++x, rgb += 3, out += kPictureBytesPerPixel) {
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 255;
    }
}

class JpegRows : public PictureRowReader {
public:
    JpegRows(int fd, const DecodeLimits& limits) : m_limits(limits) {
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
        m_progress.base.progress_monitor = OnProgress;
        m_progress.cancelled = limits.cancelled;
    }

    ~JpegRows() override {
        if (m_created) {
            jpeg_destroy_decompress(&m_info);
        }
        ::close(m_source.fd);
    }

    // False with Error() set when the header is unreadable.
    bool ReadHeader() {
        if (setjmp(m_errors.jump)) {
            return false;
        }
        jpeg_create_decompress(&m_info);
        m_created = true;
        m_info.src = &m_source.base;
        m_info.progress = &m_progress.base;
        // Past what the checks in Start allow, only libjpeg's own small buffers.
        m_info.mem->max_memory_to_use = long(std::min<std::size_t>(
            m_limits.memory + kLibjpegSlack, std::size_t(std::numeric_limits<long>::max())));
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&m_info, TRUE);
        m_cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
        m_orientation = ExifOrientation(m_info);
        return true;
    }

    PictureSize ShownSize() const override {
        return Turned() ? PictureSize{int(m_info.image_height), int(m_info.image_width)}
                        : PictureSize{int(m_info.image_width), int(m_info.image_height)};
    }

    PictureSize Start(double minScale) override {
        if (setjmp(m_errors.jump)) {
            return {};
        }
        SetOutput(minScale);
        jpeg_calc_output_dimensions(&m_info);
        const std::string refusal =
            LimitsRefusal(int(m_info.image_width), int(m_info.image_height),
                          CoefficientBytes(m_info) + WholeBytes(), m_limits);
        if (!refusal.empty()) {
            std::snprintf(m_errors.message, sizeof m_errors.message, "%s", refusal.c_str());
            return {};
        }
        jpeg_start_decompress(&m_info);
        m_started = true;
        const int width = int(m_info.output_width);
        const int height = int(m_info.output_height);
        if (m_orientation != 1) {
            // Turning or mirroring needs the whole (already reduced) picture.
            m_whole.resize(WholeBytes());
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

    std::string Warning() const override {
        return m_source.cutShort && !m_source.failed ? "the file ends early" : "";
    }

private:
    // libjpeg's row buffers and tables, which grow with the width only.
    static constexpr std::size_t kLibjpegSlack = std::size_t(16) << 20;

    bool Turned() const { return m_orientation >= 5; }

    std::size_t WholeBytes() const {
        return m_orientation == 1 ? 0
                                  : std::size_t(m_info.output_width) * m_info.output_height *
                                        kPictureBytesPerPixel;
    }

    void SetOutput(double minScale) {
        m_info.scale_num = EighthsFor(minScale);
        m_info.scale_denom = 8;
        if (m_cmyk) {
            // libjpeg turns YCCK into CMYK; the inks become colours here.
            m_info.out_color_space = JCS_CMYK;
        } else {
#if defined(JCS_EXTENSIONS)
            // The rows' own byte order: no conversion afterwards.
            m_info.out_color_space = JCS_EXT_BGRX;
#else
            m_info.out_color_space = JCS_RGB;
#endif
        }
        m_info.dct_method = JDCT_ISLOW;
        // At these scales smooth upsampling of the colour is as fast as the merged kind (both
        // have vector code) and looks better.
        m_info.do_fancy_upsampling = TRUE;
    }

    // One row into `out` as 4-byte pixels; libjpeg's errors jump to the caller's setjmp.
    int ReadScanline(uint8_t* out) {
#if defined(JCS_EXTENSIONS)
        if (!m_cmyk) {
            JSAMPROW row = out;
            return int(jpeg_read_scanlines(&m_info, &row, 1));
        }
#endif
        const size_t width = m_info.output_width;
        m_scratch.resize(width * size_t(m_info.out_color_components));
        JSAMPROW row = m_scratch.data();
        const int got = int(jpeg_read_scanlines(&m_info, &row, 1));
        if (m_cmyk) {
            CmykToPixels(m_scratch.data(), width, m_info.saw_Adobe_marker, out);
        } else {
            RgbToPixels(m_scratch.data(), width, out);
        }
        return got;
    }

    int ReadOrientedRows(uint8_t* rows, size_t stride, int maxRows) {
        const int width = int(m_info.output_width);
        const int height = int(m_info.output_height);
        const PictureSize shown =
            Turned() ? PictureSize{height, width} : PictureSize{width, height};
        int done = 0;
        for (; done < maxRows && m_nextRow < shown.height; ++done, ++m_nextRow) {
            uint8_t* out = rows + stride * size_t(done);
            for (int dx = 0; dx < shown.width; ++dx) {
                int sx = 0;
                int sy = 0;
                StoredPixel(m_orientation, width, height, dx, m_nextRow, sx, sy);
                std::memcpy(out + dx * kPictureBytesPerPixel,
                            m_whole.data() + (size_t(sy) * width + sx) * kPictureBytesPerPixel,
                            kPictureBytesPerPixel);
            }
        }
        return done;
    }

    DecodeLimits m_limits;
    jpeg_decompress_struct m_info{};
    ErrorManager m_errors;
    FileSource m_source;
    Progress m_progress;
    bool m_created = false;
    bool m_started = false;
    bool m_cmyk = false;
    int m_orientation = 1;
    int m_nextRow = 0;
    std::vector<uint8_t> m_whole;
    std::vector<uint8_t> m_scratch; // a row as libjpeg gives it, when that is not the pixels
};

} // namespace

std::unique_ptr<PictureRowReader> OpenJpegRows(int fd, std::string& why,
                                               const DecodeLimits& limits) {
    auto reader = std::make_unique<JpegRows>(fd, limits);
    if (!reader->ReadHeader()) {
        why = reader->Error();
        if (why.empty()) {
            why = "not a JPEG picture";
        }
        return nullptr;
    }
    return reader;
}

} // namespace murivo
