#include "platform/linux/PictureRowReader.h"

#include "platform/linux/BmpRowReader.h"
#include "platform/linux/JpegRowReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace murivo {
namespace {

// Rows converted at a time from a picture Qt decoded: a few, so that no second copy of the whole
// picture is ever made.
constexpr int kConvertedRows = 16;

// Any other format Qt's plugins know, decoded whole: such files are rare in a list of .jpg and
// .bmp names, and most of these formats cannot decode a part or a reduced size anyway.
class QtImageRows : public PictureRowReader {
public:
    QtImageRows(int fd, const DecodeLimits& limits) : m_fd(fd), m_limits(limits) {}
    ~QtImageRows() override { ::close(m_fd); }

    bool Decode() {
        QFile file;
        // From the start, wherever a reader that looked at the file first left the offset.
        if (::lseek(m_fd, 0, SEEK_SET) != 0 ||
            !file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            m_error = file.errorString().toStdString();
            return false;
        }
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        // Qt's own check of what it allocates, in whole MiB, behind the one below.
        reader.setAllocationLimit(int(std::min<std::size_t>((m_limits.memory >> 20) + 1, 1 << 30)));
        if (!reader.canRead()) {
            m_error = "not a picture format this program can read";
            return false;
        }
        const QSize claimed = reader.size();
        const std::size_t bytes = std::size_t(std::max(0, claimed.width())) *
                                  std::size_t(std::max(0, claimed.height())) *
                                  kPictureBytesPerPixel;
        m_error = LimitsRefusal(claimed.width(), claimed.height(), bytes, m_limits);
        if (!m_error.empty()) {
            return false;
        }
        m_image = reader.read();
        if (m_image.isNull()) {
            m_error = reader.errorString().toStdString();
            return false;
        }
        return true;
    }

    PictureSize ShownSize() const override { return {m_image.width(), m_image.height()}; }
    PictureSize Start(double) override { return ShownSize(); }

    int ReadRows(uint8_t* rows, size_t stride, int maxRows) override {
        int done = 0;
        while (done < maxRows && m_nextRow < m_image.height()) {
            const int count =
                std::min({maxRows - done, kConvertedRows, m_image.height() - m_nextRow});
            // See-through parts lie over black: premultiplied pixels already do.
            const QImage strip = m_image.copy(0, m_nextRow, m_image.width(), count)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < count; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
                uint8_t* out = rows + stride * size_t(done + y);
                for (int x = 0; x < strip.width(); ++x) {
                    const uint32_t word = 0xff000000u | (in[x] & 0xffffff);
                    std::memcpy(out + size_t(x) * kPictureBytesPerPixel, &word, sizeof word);
                }
            }
            done += count;
            m_nextRow += count;
        }
        if (m_nextRow == m_image.height()) {
            m_image = QImage();
        }
        return done;
    }

    std::string Error() const override { return m_error; }

private:
    int m_fd;
    DecodeLimits m_limits;
    QImage m_image;
    int m_nextRow = 0;
    std::string m_error;
};

// The first bytes of the file, read without moving its offset; -1 with `why` set on an error.
ssize_t ReadMagic(int fd, unsigned char (&magic)[3], std::string& why) {
    ssize_t got = -1;
    do {
        got = ::pread(fd, magic, sizeof magic, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        why = std::strerror(errno);
    }
    return got;
}

} // namespace

std::string LimitsRefusal(int width, int height, std::size_t bytes, const DecodeLimits& limits) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        return "its " + size + " are more than " + std::to_string(kMaxPictureSide) + " on a side";
    }
    if (int64_t(width) * int64_t(height) > limits.pixels) {
        return "its " + size + " are more than the " + std::to_string(limits.pixels) +
               " a picture may have";
    }
    if (bytes > limits.memory) {
        const auto mib = [](std::size_t value) {
            return std::to_string((value + (1 << 20) - 1) >> 20);
        };
        return "decoding its " + size + " would take " + mib(bytes) + " MiB, more than the " +
               mib(limits.memory) + " MiB allowed";
    }
    return {};
}

std::unique_ptr<PictureRowReader> OpenPictureRows(int fd, std::string& why,
                                                  const DecodeLimits& limits) {
    unsigned char magic[3] = {};
    const ssize_t got = ReadMagic(fd, magic, why);
    if (got < 0) {
        ::close(fd);
        return nullptr;
    }
    // Told apart by content, as a file name's suffix may lie.
    if (got == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        return OpenJpegRows(fd, why, limits);
    }
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        if (auto reader = OpenBmpRows(::fcntl(fd, F_DUPFD_CLOEXEC, 0), why, limits)) {
            ::close(fd);
            return reader;
        }
        if (!why.empty()) {
            ::close(fd);
            return nullptr;
        }
    }
    auto reader = std::make_unique<QtImageRows>(fd, limits);
    if (!reader->Decode()) {
        why = reader->Error();
        return nullptr;
    }
    return reader;
}

} // namespace murivo
