#include "platform/linux/ComposedPicture.h"

#include <QBuffer>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/linux/CoverScaler.h"
#include "platform/linux/PictureRowReader.h"
#include "settings/AtomicFile.h"

namespace murivo {
namespace {

constexpr int kRowsPerRead = 16;
constexpr int kJpegQuality = 92;
const char* const kNames[] = {"monitors-1.jpg", "monitors-2.jpg"};

// The regular file behind `picture`, open without blocking (a pipe or a device is refused).
int OpenPicture(const std::filesystem::path& picture, std::string& why) {
    const int fd = ::open(picture.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// Draws one picture over `area` of `canvas` (whose top left is the layout's `origin`).
bool DrawOne(const PlacedPicture& placed, QImage& canvas, QPoint origin, std::string& why,
             const std::atomic<bool>* cancelled) {
    const Monitor& area = placed.monitor;
    const int fd = OpenPicture(placed.picture, why);
    if (fd < 0)
        return false;
    DecodeLimits limits;
    limits.memory = DecodeMemoryFor(std::int64_t(canvas.width()) * canvas.height());
    limits.cancelled = cancelled;
    std::unique_ptr<PictureRowReader> reader = OpenPictureRows(fd, why, limits);
    if (!reader)
        return false;
    const PictureSize shown = reader->ShownSize();
    if (shown.width <= 0 || shown.height <= 0) {
        why = "the picture is empty";
        return false;
    }
    const double needed =
        std::max(double(area.width) / shown.width, double(area.height) / shown.height);
    const PictureSize size = reader->Start(std::min(needed, 1.0));
    if (size.width <= 0 || size.height <= 0) {
        why = reader->Error();
        return false;
    }
    CoverScaler scaler(size.width, size.height,
                       CentredCoverCrop(size.width, size.height, area.width, area.height),
                       area.width, area.height);
    const std::size_t stride = std::size_t(size.width) * kPictureBytesPerPixel;
    std::vector<std::uint8_t> rows(stride * kRowsPerRead);
    const int left = area.x - origin.x();
    const int top = area.y - origin.y();
    while (!scaler.Done()) {
        const int got = reader->ReadRows(rows.data(), stride, kRowsPerRead);
        if (got <= 0) {
            why = got < 0 ? reader->Error() : "the picture ended early";
            return false;
        }
        for (int i = 0; i < got && !scaler.Done(); ++i) {
            const int first = scaler.NextOutputRow();
            const int done = scaler.PushRow(rows.data() + stride * std::size_t(i));
            // The reader's pixels are 0xffRRGGBB in memory order, as QImage::Format_RGB32's.
            for (int k = 0; k < done; ++k) {
                std::memcpy(canvas.scanLine(top + first + k) + std::size_t(left) * 4,
                            scaler.OutputRow(k), std::size_t(area.width) * 4);
            }
        }
    }
    return true;
}

} // namespace

std::string ComposeJpeg(const std::vector<PlacedPicture>& placed, std::string& why,
                        const std::atomic<bool>* cancelled) {
    if (placed.empty()) {
        why = "no monitors";
        return {};
    }
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const PlacedPicture& each : placed) {
        const Monitor& m = each.monitor;
        if (m.width <= 0 || m.height <= 0 || m.width > kMaxPictureSide ||
            m.height > kMaxPictureSide) {
            why = "a monitor of no size or beyond any picture's";
            return {};
        }
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    if (right - left > kMaxPictureSide || bottom - top > kMaxPictureSide) {
        why = "the monitors span more than a picture can";
        return {};
    }
    std::string jpeg;
    {
        QImage canvas(right - left, bottom - top, QImage::Format_RGB32);
        if (canvas.isNull()) {
            why = "no memory for the composed picture";
            return {};
        }
        canvas.fill(Qt::black);
        for (const PlacedPicture& each : placed) {
            if ((cancelled != nullptr && cancelled->load()) ||
                !DrawOne(each, canvas, QPoint(left, top), why, cancelled)) {
                why = each.picture.string() + ": " + why;
                return {};
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!canvas.save(&buffer, "JPEG", kJpegQuality)) {
            why = "the composed picture could not be encoded";
            return {};
        }
        jpeg.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    return jpeg;
}

ComposedPictureFiles::ComposedPictureFiles(std::filesystem::path folder)
    : m_folder(std::move(folder)) {
    if (!m_folder.empty())
        return;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache != nullptr && cache[0] == '/')
        m_folder = std::filesystem::path(cache) / "murivo";
    else if (home != nullptr && home[0] == '/')
        m_folder = std::filesystem::path(home) / ".cache" / "murivo";
}

std::filesystem::path ComposedPictureFiles::Write(const std::string& jpeg,
                                                  const std::filesystem::path& held,
                                                  std::string& why) const {
    if (m_folder.empty()) {
        why = "no cache folder (neither XDG_CACHE_HOME nor HOME is an absolute path)";
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    const std::filesystem::path name =
        m_folder / (held == m_folder / kNames[0] ? kNames[1] : kNames[0]);
    int code = 0;
    if (!WriteFileAtomically(name, jpeg, &code)) {
        why = name.string() + ": " + std::strerror(code);
        return {};
    }
    return name;
}

void ComposedPictureFiles::RemoveAllBut(const std::filesystem::path& kept) const {
    for (const char* name : kNames) {
        if (m_folder / name != kept) {
            std::error_code ignored;
            std::filesystem::remove(m_folder / name, ignored);
        }
    }
}

} // namespace murivo
