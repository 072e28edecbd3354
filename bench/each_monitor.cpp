// One picture per monitor, composed for the desktops that span one picture over all monitors:
// the time ComposeJpeg takes for one 1920x1080 monitor and for two side by side, from photos of
// 6000x4000 (JPEG) written here first. Prints the median of 7 runs of each.
// Usage: murivo_bench_each_monitor FOLDER
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/ComposedPicture.h"

namespace {

std::filesystem::path Photo(const std::filesystem::path& folder, const char* name, QColor colour) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(i * 150, 0, 150, 4000, colour.lighter(100 + i * 3));
    painter.end();
    const std::filesystem::path path = folder / name;
    image.save(QString::fromStdString(path.native()), "JPEG", 90);
    return path;
}

double MedianMs(const std::vector<murivo::PlacedPicture>& placed) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        const std::string jpeg = murivo::ComposeJpeg(placed, why);
        times.push_back(std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - start)
                            .count());
        if (jpeg.empty()) {
            std::fprintf(stderr, "compose failed: %s\n", why.c_str());
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = argv[1];
    const auto left = Photo(folder, "left.jpg", QColor(200, 60, 40));
    const auto right = Photo(folder, "right.jpg", QColor(40, 60, 200));
    const double one = MedianMs({{{"A", 0, 0, 1920, 1080, true}, left}});
    const double two =
        MedianMs({{{"A", 0, 0, 1920, 1080, true}, left}, {{"B", 1920, 0, 1920, 1080}, right}});
    std::printf("one monitor %.1f ms, two monitors %.1f ms, ratio %.2f\n", one, two, two / one);
    return one > 0 && two > 0 ? 0 : 1;
}
