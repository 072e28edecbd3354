// The X11 backend against a real X server: a private Xvfb, read back through XCB.
#include "platform/linux/X11RootWallpaper.h"

#include "X11RootWallpaperServer.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

using Stripes = std::array<QRgb, 4>;

Stripes Uniform(QRgb colour) {
    return {colour, colour, colour, colour};
}

// Four equal stripes (left to right, or top to bottom) between green margins of `margin`.
QImage Bands(QSize size, Qt::Orientation split, int margin, const Stripes& stripes) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGreen);
    QPainter painter(&image);
    const bool acrossWidth = split == Qt::Horizontal;
    const int stripe = ((acrossWidth ? size.width() : size.height()) - 2 * margin) / 4;
    for (int i = 0; i < 4; ++i) {
        const int start = margin + i * stripe;
        painter.fillRect(acrossWidth ? QRect(start, 0, stripe, size.height())
                                     : QRect(0, start, size.width(), stripe),
                         QColor(stripes[size_t(i)]));
    }
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Hex(QRgb rgb) {
    return QString::number(rgb & 0xffffff, 16).toStdString();
}

// Positions along one axis: near both ends and the middle of each quarter, a few pixels away
// from where smoothing blends neighbouring stripes.
std::vector<int> Probes(int length) {
    const int inset = 6;
    std::vector<int> probes;
    for (int i = 0; i < 4; ++i) {
        probes.insert(probes.end(), {i * length / 4 + inset, i * length / 4 + length / 8,
                                     (i + 1) * length / 4 - inset - 1});
    }
    return probes;
}

// Each quarter of the screen (from the left, or from the top) shows its stripe's colour.
std::string StripesMismatch(const QImage& root, Qt::Orientation split, const Stripes& stripes,
                            int tolerance) {
    std::string mismatch;
    const bool acrossWidth = split == Qt::Horizontal;
    const int along = acrossWidth ? root.width() : root.height();
    const int across = acrossWidth ? root.height() : root.width();
    for (int a : Probes(along)) {
        for (int b : {6, across / 2, across - 7}) {
            const int x = acrossWidth ? a : b;
            const int y = acrossWidth ? b : a;
            const QRgb want = stripes[size_t(a * 4 / along)];
            const QRgb got = root.pixel(x, y);
            if (!Near(got, want, tolerance)) {
                mismatch += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + Hex(got) +
                            " want " + Hex(want);
            }
        }
    }
    return mismatch;
}

class X11RootWallpaperTest : public SharedXvfbTest<kScreenWidth, kScreenHeight> {
protected:
    void SetUp() override {
        ConnectRoot();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_folder.isValid());
    }

    // Qt's own clean-up cannot name the non-UTF-8 file; remove the folder by its bytes.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }

    fs::path Folder() const { return QFile::encodeName(m_folder.path()).toStdString(); }

    // Sets the picture with a backend of its own, as a new program would, and waits for the
    // set's outcome: true only once it is shown.
    static bool Set(const fs::path& picture) {
        murivo::X11RootWallpaper backend(s_server->Display());
        return SetWith(backend, picture);
    }

    static bool SetWith(murivo::X11RootWallpaper& backend, const fs::path& picture) {
        using Result = murivo::X11RootWallpaper::SetResult;
        std::optional<Result> result;
        backend.SetResultHandler([&](const fs::path& path, Result outcome) {
            if (path == picture) {
                result = outcome;
            }
        });
        if (!backend.Apply(picture)) {
            return false;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        backend.SetResultHandler({});
        return result == Result::kShown;
    }

    // Saves the picture under a file name given as raw bytes (which need not be UTF-8).
    fs::path Write(const QImage& image, const std::string& nativeName, const char* format) {
        const QString staging = QDir(m_folder.path()).filePath("staging");
        EXPECT_TRUE(image.save(staging, format, 95)) << nativeName;
        const fs::path target = Folder() / nativeName;
        fs::rename(QFile::encodeName(staging).toStdString(), target);
        return target;
    }

    // A JPEG as a camera held upright stores it: turned back, with an Exif orientation tag that
    // says to turn it 90 degrees clockwise for showing.
    fs::path WriteTurnedJpeg(const QImage& image, const std::string& name) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.transformed(QTransform().rotate(-90)).save(&buffer, "JPG", 95));
        static const char kExifOrientation6[] = "\xff\xe1\x00\x22"
                                                "Exif\0\0"
                                                "II*\0\x08\0\0\0"
                                                "\x01\0"
                                                "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                                                "\0\0\0\0";
        jpeg.insert(2, QByteArray(kExifOrientation6, sizeof kExifOrientation6 - 1));
        return WriteBytes(name, jpeg.toStdString());
    }

    fs::path WriteBytes(const std::string& name, const std::string& bytes) {
        const fs::path target = Folder() / name;
        QFile file(QFile::decodeName(target.c_str()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return target;
    }

    xcb_atom_t Atom(const char* name) const { return InternAtom(s_connection, name); }

    std::optional<xcb_pixmap_t> RootPixmap(const char* property) const {
        return RootPixmapOf(s_connection, m_root, property);
    }

    std::optional<xcb_get_geometry_reply_t> Geometry(xcb_drawable_t drawable) const {
        xcb_generic_error_t* error = nullptr;
        auto reply = Owned(
            xcb_get_geometry_reply(s_connection, xcb_get_geometry(s_connection, drawable), &error));
        std::free(error);
        if (!reply) {
            return std::nullopt;
        }
        return *reply;
    }

    QImage RootImage() const {
        return ::RootImage(s_connection, m_root, kScreenWidth, kScreenHeight);
    }

    QTemporaryDir m_folder;
};

TEST_F(X11RootWallpaperTest, ShowsThePictureAndPublishesItsPixmap) {
    struct Case {
        std::string nativeName;
        const char* format;
        QRgb colour;
        QRgb shown;
        int tolerance;
    };
    const Case cases[] = {
        {"빨간 사진 one.jpg", "JPG", kRed, kRed, 8},
        {"파란 그림 two.bmp", "BMP", kBlue, kBlue, 0},
        {"caf\xe9 not utf-8.png", "PNG", kGreen, kGreen, 0},
        // Through Qt's readers with qt6-image-formats-plugins, for [Platform] Extensions.
        {"lossy green.webp", "WEBP", kGreen, kGreen, 8},
        // Nothing shows through a wallpaper: see-through parts lie over black.
        {"half see-through.png", "PNG", qRgba(255, 0, 0, 128), qRgb(128, 0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nativeName);
        QImage picture(1600, 1000, QImage::Format_ARGB32);
        picture.fill(c.colour);
        ASSERT_TRUE(Set(Write(picture, c.nativeName, c.format)));

        const QImage root = RootImage();
        ASSERT_FALSE(root.isNull());
        EXPECT_EQ(StripesMismatch(root, Qt::Horizontal, Uniform(c.shown), c.tolerance), "");

        const auto rootPixmap = RootPixmap("_XROOTPMAP_ID");
        ASSERT_TRUE(rootPixmap.has_value());
        EXPECT_EQ(RootPixmap("ESETROOT_PMAP_ID"), rootPixmap);
        const auto geometry = Geometry(*rootPixmap);
        ASSERT_TRUE(geometry.has_value());
        EXPECT_EQ(geometry->width, kScreenWidth);
        EXPECT_EQ(geometry->height, kScreenHeight);
        EXPECT_EQ(geometry->depth, 24);
    }
}

TEST_F(X11RootWallpaperTest, CoversTheScreenAndCropsTheCentre) {
    // Green margins are exactly what covering a 1280x800 screen crops away, so any green on
    // screen means too small a scale or an off-centre crop; the stripes between them must fill
    // the screen in order, which catches too large a scale and a mirrored picture.
    const Stripes kStripes = {kRed, qRgb(255, 255, 0), qRgb(0, 255, 255), kBlue};
    struct Case {
        const char* label;
        QSize size;
        Qt::Orientation split;
        int margin;
        const char* format;
        int tolerance;
        bool taggedAsTurned = false;
    };
    const Case cases[] = {
        {"wider, same height", {2000, 800}, Qt::Horizontal, 360, "PNG", 4},
        {"wider, scaled down", {3200, 1000}, Qt::Horizontal, 800, "PNG", 4},
        {"taller, scaled up", {640, 1000}, Qt::Vertical, 300, "PNG", 4},
        {"taller JPEG, scaled down", {1600, 4000}, Qt::Vertical, 1500, "JPG", 24},
        {"taller JPEG stored turned", {1600, 4000}, Qt::Vertical, 1500, "JPG", 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QImage picture = Bands(c.size, c.split, c.margin, kStripes);
        const std::string name = std::string(c.label) + "." + QByteArray(c.format).toLower().data();
        ASSERT_TRUE(Set(c.taggedAsTurned ? WriteTurnedJpeg(picture, name)
                                         : Write(picture, name, c.format)));
        const QImage root = RootImage();
        ASSERT_FALSE(root.isNull());
        EXPECT_EQ(StripesMismatch(root, c.split, kStripes, c.tolerance), "");
    }
}

// Waves of a known period on screen (red across, green down, blue along the diagonal), drawn
// into a picture of `size` so that covering the screen makes them `kWavePeriod` screen pixels
// long. Each source pixel holds the waves' value at its centre.
constexpr double kWavePeriod = 60;

struct Waves {
    double scale;   // screen pixels per source pixel
    double offsetX; // of the centred crop, in source pixels
    double offsetY;

    explicit Waves(QSize size)
        : scale(
              std::max(double(kScreenWidth) / size.width(), double(kScreenHeight) / size.height())),
          offsetX((size.width() - kScreenWidth / scale) / 2),
          offsetY((size.height() - kScreenHeight / scale) / 2) {}

    // The colour at a point of the source, in its pixels.
    static int Wave(double screenPixels, double phase) {
        return int(std::lround(128 + 90 * std::sin(2 * M_PI * screenPixels / kWavePeriod + phase)));
    }
    QRgb At(double x, double y) const {
        return qRgb(Wave(x * scale, 0), Wave(y * scale, 1), Wave((x + y) * scale * 0.7, 2));
    }
    QImage Picture(QSize size) const {
        // Each wave depends on x, y or x + y alone.
        std::vector<int> red(size_t(size.width())), green(size_t(size.height()));
        std::vector<int> blue(size_t(size.width() + size.height()));
        for (size_t x = 0; x < red.size(); ++x) {
            red[x] = Wave((double(x) + 0.5) * scale, 0);
        }
        for (size_t y = 0; y < green.size(); ++y) {
            green[y] = Wave((double(y) + 0.5) * scale, 1);
        }
        for (size_t d = 0; d < blue.size(); ++d) {
            blue[d] = Wave((double(d) + 1) * scale * 0.7, 2);
        }
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                line[x] = qRgb(red[size_t(x)], green[size_t(y)], blue[size_t(x + y)]);
            }
        }
        return image;
    }
    // What the screen's pixel (x, y) must show: the waves where its centre falls in the source.
    QRgb Expected(int x, int y) const {
        return At(offsetX + (x + 0.5) / scale, offsetY + (y + 0.5) / scale);
    }
};

TEST_F(X11RootWallpaperTest, ShowsEveryScaleAsThePictureLooks) {
    // Every way a picture reaches the screen: decoded at full size, a half, a quarter, scaled
    // down a little or a lot, only copied, enlarged, cropped. A crop or scale half a pixel off
    // moves the waves by several steps of colour; swapped channels, far more.
    struct Case {
        QSize size;
        const char* format;
        double meanError;
        int worstError;
    };
    const Case cases[] = {
        {{1920, 1080}, "JPG", 1.5, 9}, {{2560, 1600}, "JPG", 1.5, 9}, {{1280, 800}, "JPG", 1.5, 9},
        {{3200, 2000}, "JPG", 1.5, 9}, {{5200, 3000}, "JPG", 1.5, 9}, {{1000, 700}, "JPG", 1.5, 9},
        {{1280, 1400}, "JPG", 1.5, 9}, {{2000, 1200}, "BMP", 0.5, 2}, {{900, 800}, "BMP", 0.5, 2},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + " " + c.format;
        SCOPED_TRACE(label);
        const Waves waves(c.size);
        ASSERT_TRUE(Set(Write(waves.Picture(c.size), label + "." + c.format, c.format)));
        const QImage root = RootImage();
        ASSERT_FALSE(root.isNull());
        // Per channel: the mean and the largest difference.
        std::array<double, 3> total{};
        std::array<int, 3> worst{};
        int counted = 0;
        // The outermost pixels are left out: there the filter has only one side to go on.
        for (int y = 2; y < kScreenHeight - 2; ++y) {
            for (int x = 2; x < kScreenWidth - 2; ++x, ++counted) {
                const QRgb got = root.pixel(x, y);
                const QRgb want = waves.Expected(x, y);
                const std::array<int, 3> errors = {std::abs(qRed(got) - qRed(want)),
                                                   std::abs(qGreen(got) - qGreen(want)),
                                                   std::abs(qBlue(got) - qBlue(want))};
                for (size_t i = 0; i < 3; ++i) {
                    total[i] += errors[i];
                    worst[i] = std::max(worst[i], errors[i]);
                }
            }
        }
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("channel " + std::to_string(i));
            EXPECT_LE(total[i] / counted, c.meanError);
            EXPECT_LE(worst[i], c.worstError);
        }
    }
}

TEST_F(X11RootWallpaperTest, RepeatedSetsFreeThePreviousPixmaps) {
    QImage red(640, 400, QImage::Format_RGB32);
    red.fill(kRed);
    QImage blue(red);
    blue.fill(kBlue);
    const fs::path pictures[] = {Write(red, "red.png", "PNG"), Write(blue, "blue.png", "PNG")};

    std::vector<xcb_pixmap_t> published;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(Set(pictures[i % 2])) << "set " << i;
        const auto pixmap = RootPixmap("_XROOTPMAP_ID");
        ASSERT_TRUE(pixmap.has_value()) << "set " << i;
        published.push_back(*pixmap);
    }
    // The server hands a freed client's id range to the next client, so an old id may name the
    // current pixmap again; every other one must be gone.
    const xcb_pixmap_t current = published.back();
    for (size_t i = 0; i + 1 < published.size(); ++i) {
        if (published[i] != current) {
            EXPECT_FALSE(Geometry(published[i]).has_value()) << "pixmap of set " << i << " remains";
        }
    }
    EXPECT_TRUE(Geometry(current).has_value());
    EXPECT_EQ(StripesMismatch(RootImage(), Qt::Horizontal, Uniform(kBlue), 0), "");
}

TEST_F(X11RootWallpaperTest, LeavesAPixmapItDidNotPublishAlone) {
    // A program that only sets _XROOTPMAP_ID still owns its pixmap and frees it itself.
    xcb_connection_t* other = xcb_connect(s_server->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_pixmap_t foreign = xcb_generate_id(other);
    xcb_create_pixmap(other, 24, foreign, m_root, 16, 16);
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, m_root, Atom("_XROOTPMAP_ID"),
                        XCB_ATOM_PIXMAP, 32, 1, &foreign);
    xcb_delete_property(other, m_root, Atom("ESETROOT_PMAP_ID"));
    Owned(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));

    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(kRed);
    EXPECT_TRUE(Set(Write(picture, "red.png", "PNG")));

    EXPECT_TRUE(Geometry(foreign).has_value());
    EXPECT_NE(RootPixmap("_XROOTPMAP_ID"), foreign);
    Owned(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    EXPECT_EQ(xcb_connection_has_error(other), 0) << "the other program was disconnected";
    xcb_disconnect(other);
}

TEST_F(X11RootWallpaperTest, RejectsWhatItCannotShowAndKeepsTheWallpaper) {
    QImage blue(800, 500, QImage::Format_RGB32);
    blue.fill(kBlue);
    ASSERT_TRUE(Set(Write(blue, "blue.png", "PNG")));
    const auto before = RootPixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(before.has_value());

    const fs::path folder = Folder();
    fs::create_directory(folder / "a folder.jpg");
    const fs::path cases[] = {
        folder / "없는 파일.jpg",
        WriteBytes("text.jpg", "this is not a picture\n"),
        WriteBytes("empty.png", ""),
        WriteBytes("cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)),
        folder / "a folder.jpg",
    };
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(Set(path));
        EXPECT_EQ(RootPixmap("_XROOTPMAP_ID"), before);
        EXPECT_EQ(RootPixmap("ESETROOT_PMAP_ID"), before);
        EXPECT_TRUE(Geometry(*before).has_value());
        EXPECT_EQ(StripesMismatch(RootImage(), Qt::Horizontal, Uniform(kBlue), 0), "");
    }
}

TEST(X11RootWallpaperWithoutServer, FailsWhenTheDisplayIsUnreachable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(kRed);
    const QString path = QDir(folder.path()).filePath("red.png");
    ASSERT_TRUE(picture.save(path));
    // A display number no server has (the highest one X allows).
    murivo::X11RootWallpaper backend(":65535");
    bool failed = false;
    backend.SetResultHandler([&](const fs::path&, murivo::X11RootWallpaper::SetResult result) {
        failed = result == murivo::X11RootWallpaper::SetResult::kFailed;
    });
    ASSERT_TRUE(backend.Apply(QFile::encodeName(path).toStdString()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed; }, 30000));
}

} // namespace
