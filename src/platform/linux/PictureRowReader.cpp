#include "platform/linux/PictureRowReader.h"

#include "platform/linux/BmpRowReader.h"
#include "platform/linux/JpegRowReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace murivo {
namespace {

// Any other format Qt's plugins know, decoded whole: such files are rare in a list of .jpg and
// .bmp names, and most of these formats cannot decode a part or a reduced size anyway.
class QtImageRows : public PictureRowReader {
public:
    explicit QtImageRows(int fd) : m_fd(fd) {}
    ~QtImageRows() override { ::close(m_fd); }

    bool Decode() {
        QFile file;
        if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            m_error = file.errorString().toStdString();
            return false;
        }
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(1024);
        if (!reader.canRead()) {
            m_error = "not a picture format this program can read";
            return false;
        }
        m_image = reader.read();
        if (m_image.isNull()) {
            m_error = reader.errorString().toStdString();
            return false;
        }
        if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32 &&
            m_image.format() != QImage::Format_ARGB32_Premultiplied) {
            m_image.convertTo(m_image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
        }
        return true;
    }

    PictureSize ShownSize() const override { return {m_image.width(), m_image.height()}; }
    PictureSize Start(double) override { return ShownSize(); }

    int ReadRows(uint8_t* rows, size_t stride, int maxRows) override {
        const bool straight = m_image.format() == QImage::Format_ARGB32;
        int done = 0;
        for (; done < maxRows && m_nextRow < m_image.height(); ++done, ++m_nextRow) {
            const auto* in = reinterpret_cast<const QRgb*>(m_image.constScanLine(m_nextRow));
            uint8_t* out = rows + stride * size_t(done);
            for (int x = 0; x < m_image.width(); ++x) {
                // See-through parts lie over black: premultiplied pixels already do.
                QRgb pixel = in[x];
                if (straight) {
                    pixel = qPremultiply(pixel);
                }
                const uint32_t word = 0xff000000u | (pixel & 0xffffff);
                std::memcpy(out + size_t(x) * kPictureBytesPerPixel, &word, sizeof word);
            }
        }
        if (m_nextRow == m_image.height()) {
            m_image = QImage();
        }
        return done;
    }

    std::string Error() const override { return m_error; }

private:
    int m_fd;
    QImage m_image;
    int m_nextRow = 0;
    std::string m_error;
};

} // namespace

std::unique_ptr<PictureRowReader> OpenPictureRows(int fd, std::string& why) {
    unsigned char magic[3] = {};
    ssize_t got = -1;
    do {
        got = ::pread(fd, magic, sizeof magic, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Told apart by content, as a file name's suffix may lie.
    if (got == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        if (auto reader = OpenJpegRows(::fcntl(fd, F_DUPFD_CLOEXEC, 0), why)) {
            ::close(fd);
            return reader;
        }
        if (!why.empty()) {
            ::close(fd);
            return nullptr;
        }
    } else if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        if (auto reader = OpenBmpRows(::fcntl(fd, F_DUPFD_CLOEXEC, 0), why)) {
            ::close(fd);
            return reader;
        }
        if (!why.empty()) {
            ::close(fd);
            return nullptr;
        }
    }
    auto reader = std::make_unique<QtImageRows>(fd);
    if (!reader->Decode()) {
        why = reader->Error();
        return nullptr;
    }
    return reader;
}

} // namespace murivo
