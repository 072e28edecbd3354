// libFuzzer target for the picture readers and the cover scaler: any bytes as a picture file
// are opened (JPEG, BMP or through Qt's plugins), decoded at the scale an output of a size the
// input picks needs, and scaled to that output. A crash, a sanitizer report, a hang, an
// allocation past the limit the script sets or a reader that breaks its word is a finding.

#include "platform/linux/CoverScaler.h"
#include "platform/linux/PictureRowReader.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Output {
    int width;
    int height;
};

// Reduced or enlarged, on one axis or both, down to a single pixel.
constexpr Output kOutputs[] = {{1, 1}, {7, 3}, {64, 48}, {300, 200}};

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// The bytes as a file in memory, as the readers take it; nothing is left on a disk.
int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("picture", MFD_CLOEXEC);
    Require(fd >= 0, "memfd_create");
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(fd, data + done, size - done);
        Require(wrote > 0, "write");
        done += std::size_t(wrote);
    }
    Require(lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return fd;
}

// Pushes every row through the scaler; the rows a reader delivers before it ends must be all
// it said it would, and then the scaler must be done.
void Scale(murivo::PictureRowReader& reader, murivo::PictureSize size, Output out) {
    murivo::CoverScaler scaler(
        size.width, size.height,
        murivo::CentredCoverCrop(size.width, size.height, out.width, out.height), out.width,
        out.height);
    const std::size_t stride = std::size_t(size.width) * murivo::kPictureBytesPerPixel;
    constexpr int kRows = 16;
    std::vector<std::uint8_t> rows(stride * kRows);
    int delivered = 0;
    unsigned checksum = 0;
    for (;;) {
        const int got = reader.ReadRows(rows.data(), stride, kRows);
        Require(got <= kRows, "no more rows than asked for");
        if (got <= 0) {
            Require(got < 0 || delivered == size.height, "every row before the end");
            break;
        }
        delivered += got;
        Require(delivered <= size.height, "no rows past the height");
        for (int i = 0; i < got; ++i) {
            const int done = scaler.PushRow(rows.data() + stride * std::size_t(i));
            for (int k = 0; k < done; ++k) {
                checksum += scaler.OutputRow(k)[std::size_t(out.width) * 4 - 1];
            }
        }
    }
    Require(delivered < size.height || scaler.Done(), "the scaler done with every row");
    (void)checksum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Qt's plugins say what they think of broken files: millions of lines here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    // The limits of a 1920x1080 screen, as the program would have them.
    murivo::DecodeLimits limits;
    limits.memory = murivo::DecodeMemoryFor(1920 * 1080);
    auto reader = murivo::OpenPictureRows(MemoryFile(data, size), why, limits);
    if (!reader) {
        Require(!why.empty(), "a reason for a picture that does not open");
        return 0;
    }
    const murivo::PictureSize shown = reader->ShownSize();
    if (shown.width <= 0 || shown.height <= 0) {
        return 0;
    }
    const Output out = kOutputs[size % std::size(kOutputs)];
    const double needed =
        std::max(double(out.width) / shown.width, double(out.height) / shown.height);
    const murivo::PictureSize decoded = reader->Start(std::min(needed, 1.0));
    if (decoded.width <= 0 || decoded.height <= 0) {
        Require(!reader->Error().empty(), "a reason for a picture that does not start");
        return 0;
    }
    Require(std::int64_t(decoded.width) * decoded.height <= limits.pixels, "within the pixels");
    Scale(*reader, decoded, out);
    return 0;
}
