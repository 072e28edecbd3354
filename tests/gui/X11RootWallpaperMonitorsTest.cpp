// The root window backend on a screen of several monitors: each gets its own copy of the picture,
// scaled to cover it and cropped at its centre. Read back by pixels from a private Xvfb whose
// monitors are set with xrandr, as a user (or a driver) lays them out.
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/X11RootWallpaperScreen.h"

#include "X11RootWallpaperServer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using murivo::X11Area;

namespace {

constexpr int kRootWidth = 1920;
constexpr int kRootHeight = 1080;
constexpr int kCells = 4;

// A 4 x 4 grid of colours that differ in every cell, so a pixel tells which cell it shows.
QRgb CellColour(int column, int row) {
    return qRgb(40 + 70 * column, 40 + 70 * row, (column + row) % 2 ? 230 : 20);
}

QImage Grid(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            painter.fillRect(QRect(column * width / kCells, row * height / kCells, width / kCells,
                                   height / kCells),
                             QColor(CellColour(column, row)));
        }
    }
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Where each pixel of the monitor should come from when a picture of `width` x `height` covers
// it and is cropped at its centre; the colour there is checked, away from the cells' edges
// where smoothing blends them.
std::string CoverMismatch(const QImage& root, const X11Area& monitor, int width, int height) {
    const double scale = std::max(double(monitor.width) / width, double(monitor.height) / height);
    const double left = (width - monitor.width / scale) / 2;
    const double top = (height - monitor.height / scale) / 2;
    const double cellWidth = double(width) / kCells;
    const double cellHeight = double(height) / kCells;
    std::string mismatch;
    int checked = 0;
    int wrong = 0;
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 24; ++j) {
            const int x = monitor.width * (2 * i + 1) / 48;
            const int y = monitor.height * (2 * j + 1) / 48;
            const double sx = left + (x + 0.5) / scale;
            const double sy = top + (y + 0.5) / scale;
            const double edgeX = std::abs(sx / cellWidth - std::round(sx / cellWidth)) * cellWidth;
            const double edgeY =
                std::abs(sy / cellHeight - std::round(sy / cellHeight)) * cellHeight;
            if (edgeX < 4 || edgeY < 4) {
                continue;
            }
            ++checked;
            const QRgb want = CellColour(int(sx / cellWidth), int(sy / cellHeight));
            const QRgb got = root.pixel(monitor.x + x, monitor.y + y);
            if (!Near(got, want, 3) && ++wrong <= 10) {
                mismatch += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
    }
    if (wrong > 10) {
        mismatch += " and " + std::to_string(wrong - 10) + " more";
    }
    if (checked < 200) {
        mismatch += " only " + std::to_string(checked) + " points checked";
    }
    return mismatch;
}

TEST(X11RootWallpaperMonitors, EachMonitorGetsItsOwnCentredCopy) {
    XvfbServer server;
    ASSERT_EQ(server.Start(kRootWidth, kRootHeight), "");
    // Two monitors of different sizes and shapes side by side; the rest of the root is seen on
    // neither. Xvfb keeps its own monitor over the whole root beside them.
    const X11Area left{0, 0, 1200, 1080};
    const X11Area right{1200, 0, 720, 405};
    ASSERT_TRUE(server.Run("xrandr", {"--setmonitor", "left", "1200/317x1080/285+0+0", "none"}));
    ASSERT_TRUE(server.Run("xrandr", {"--setmonitor", "right", "720/190x405/107+1200+0", "none"}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QSize size;
    };
    // Wider than both monitors; taller than both (cropped top and bottom on each).
    const Case cases[] = {{"wide grid.bmp", {1600, 1000}}, {"tall grid.jpg", {900, 1800}}};
    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(c.name);
        ASSERT_TRUE(Grid(c.size.width(), c.size.height()).save(path, nullptr, 100));

        murivo::X11RootWallpaper backend(server.Display());
        std::optional<murivo::X11RootWallpaper::SetResult> result;
        backend.SetResultHandler([&](const fs::path&, auto outcome) { result = outcome; });
        ASSERT_TRUE(backend.Apply(path.toStdString()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        ASSERT_EQ(result, murivo::X11RootWallpaper::SetResult::kShown);

        const QImage shown = RootImage(connection, root, kRootWidth, kRootHeight);
        ASSERT_FALSE(shown.isNull());
        // JPEG blurs colours a little more than BMP, which is exact up to the smoothing.
        EXPECT_EQ(CoverMismatch(shown, left, c.size.width(), c.size.height()), "");
        EXPECT_EQ(CoverMismatch(shown, right, c.size.width(), c.size.height()), "");
        for (const QPoint outside : {QPoint(1210, 420), QPoint(1900, 1070), QPoint(1500, 700)}) {
            EXPECT_EQ(shown.pixel(outside) & 0xffffff, 0u) << outside.x() << "," << outside.y();
        }
    }
    xcb_disconnect(connection);
}

TEST(X11RootWallpaperMonitors, APicturePerMonitorCoversEachWithItsOwn) {
    XvfbServer server;
    ASSERT_EQ(server.Start(kRootWidth, kRootHeight), "");
    const X11Area left{0, 0, 1200, 1080};
    const X11Area right{1200, 0, 720, 405};
    ASSERT_TRUE(server.Run("xrandr", {"--setmonitor", "left", "1200/317x1080/285+0+0", "none"}));
    ASSERT_TRUE(server.Run("xrandr", {"--setmonitor", "right", "720/190x405/107+1200+0", "none"}));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wide = QDir(folder.path()).filePath("wide grid.bmp");
    const QString tall = QDir(folder.path()).filePath("tall grid.jpg");
    ASSERT_TRUE(Grid(1600, 1000).save(wide, nullptr, 100));
    ASSERT_TRUE(Grid(900, 1800).save(tall, nullptr, 100));

    // The monitors as the desktop names them; the backend finds each one's copy by its place.
    murivo::X11RootWallpaper backend(server.Display(), [] {
        return std::vector<murivo::Monitor>{{"right", 1200, 0, 720, 405, true},
                                            {"left", 0, 0, 1200, 1080, false}};
    });
    EXPECT_EQ(backend.Monitors().size(), 2u);
    std::vector<std::pair<fs::path, murivo::X11RootWallpaper::SetResult>> results;
    backend.SetResultHandler(
        [&](const fs::path& path, auto outcome) { results.emplace_back(path, outcome); });
    ASSERT_TRUE(backend.ApplyEach({{"right", tall.toStdString()}, {"left", wide.toStdString()}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 30000));
    EXPECT_EQ(results, (std::vector<std::pair<fs::path, murivo::X11RootWallpaper::SetResult>>{
                           {tall.toStdString(), murivo::X11RootWallpaper::SetResult::kShown}}));

    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QImage shown = RootImage(connection, root, kRootWidth, kRootHeight);
    xcb_disconnect(connection);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(CoverMismatch(shown, left, 1600, 1000), "");
    EXPECT_EQ(CoverMismatch(shown, right, 900, 1800), "");
    EXPECT_EQ(shown.pixel(1500, 700) & 0xffffff, 0u) << "seen on no monitor";
}

TEST(X11RootWallpaperMonitors, APicturePreparedBeforeTheMonitorsChangedIsMadeAgainForThem) {
    // Prepared for one layout, asked for after xrandr changed it: what is shown must fit the
    // monitors of the moment, never those it was prepared for.
    const X11Area whole{0, 0, kRootWidth, kRootHeight};
    const X11Area left{0, 0, 1200, 1080};
    const X11Area right{1200, 0, 720, 405};
    const QStringList setLeft{"--setmonitor", "left", "1200/317x1080/285+0+0", "none"};
    const QStringList setRight{"--setmonitor", "right", "720/190x405/107+1200+0", "none"};
    struct Case {
        const char* label;
        std::vector<QStringList> before;
        std::vector<QStringList> change;
        std::vector<X11Area> shown;
    };
    const Case cases[] = {
        {"split into two", {}, {setLeft, setRight}, {left, right}},
        {"two joined into one",
         {setLeft, setRight},
         {{"--delmonitor", "left"}, {"--delmonitor", "right"}},
         {whole}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QSize size(1600, 1000);
    const QString path = QDir(folder.path()).filePath("grid.bmp");
    ASSERT_TRUE(Grid(size.width(), size.height()).save(path));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        XvfbServer server;
        ASSERT_EQ(server.Start(kRootWidth, kRootHeight), "");
        for (const QStringList& arguments : c.before) {
            ASSERT_TRUE(server.Run("xrandr", arguments));
        }
        murivo::X11RootWallpaper backend(server.Display());
        std::optional<murivo::X11RootWallpaper::SetResult> result;
        backend.SetResultHandler([&](const fs::path&, auto outcome) { result = outcome; });
        backend.Prefetch(path.toStdString());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return backend.PreparedPicture() == fs::path(path.toStdString()); }, 30000));
        for (const QStringList& arguments : c.change) {
            ASSERT_TRUE(server.Run("xrandr", arguments));
        }

        ASSERT_TRUE(backend.Apply(path.toStdString()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        ASSERT_EQ(result, murivo::X11RootWallpaper::SetResult::kShown);
        xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const QImage shown = RootImage(connection, root, kRootWidth, kRootHeight);
        xcb_disconnect(connection);
        ASSERT_FALSE(shown.isNull());
        for (const X11Area& monitor : c.shown) {
            EXPECT_EQ(CoverMismatch(shown, monitor, size.width(), size.height()), "")
                << monitor.x << "," << monitor.y << " " << monitor.width << "x" << monitor.height;
        }
    }
}

TEST(X11RootWallpaperMonitors, ChoosesWhatToCover) {
    struct Case {
        const char* label;
        std::vector<X11Area> monitors;
        std::vector<X11Area> covered;
    };
    const Case cases[] = {
        {"none named: the whole root", {}, {{0, 0, 1920, 1080}}},
        {"one monitor", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}},
        {"side by side",
         {{0, 0, 1280, 1024}, {1280, 0, 640, 480}},
         {{0, 0, 1280, 1024}, {1280, 0, 640, 480}}},
        {"mirrored outputs share one copy",
         {{0, 0, 800, 600}, {0, 0, 800, 600}},
         {{0, 0, 800, 600}}},
        {"a monitor split in two gives the parts",
         {{0, 0, 1920, 1080}, {0, 0, 960, 1080}, {960, 0, 960, 1080}},
         {{0, 0, 960, 1080}, {960, 0, 960, 1080}}},
        {"clipped to the root",
         {{-100, 0, 600, 500}, {1800, 900, 400, 400}},
         {{0, 0, 500, 500}, {1800, 900, 120, 180}}},
        {"wholly outside the root", {{2000, 0, 100, 100}}, {{0, 0, 1920, 1080}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(murivo::MonitorsToCover(c.monitors, kRootWidth, kRootHeight), c.covered);
    }
}

} // namespace
