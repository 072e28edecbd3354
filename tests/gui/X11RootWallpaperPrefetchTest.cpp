// How the root window backend prepares pictures off the event loop: a picture made ready ahead is
// shown at once, an outdated or unwanted one is not, failures are reported, and the loop keeps
// running while a large picture is prepared. Against a private Xvfb, read back by pixels.
#include "platform/linux/X11RootWallpaper.h"

#include "PictureBytes.h"
#include "X11RootWallpaperServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Result = murivo::X11RootWallpaper::SetResult;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kWaitMs = 30000;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);

class X11RootWallpaperPrefetchTest : public SharedXvfbTest<kWidth, kHeight> {
protected:
    void SetUp() override {
        ConnectRoot();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_folder.isValid());
        m_backend = std::make_unique<murivo::X11RootWallpaper>(s_server->Display());
        m_backend->SetResultHandler(
            [this](const fs::path& path, Result result) { m_results.emplace_back(path, result); });
    }

    fs::path Picture(const std::string& name, QRgb colour, QSize size = {800, 500}) {
        return WriteSolidJpeg(m_folder.path(), name, colour, size);
    }

    QRgb Centre() const { return RootCentre(); }

    std::optional<xcb_pixmap_t> Published() const {
        return RootPixmapOf(s_connection, m_root, "_XROOTPMAP_ID");
    }

    bool WaitForResult(const fs::path& picture) {
        return QTest::qWaitFor([&] { return ResultOf(picture).has_value(); }, kWaitMs);
    }

    bool WaitForPrepared(const fs::path& picture) {
        return QTest::qWaitFor([&] { return m_backend->PreparedPicture() == picture; }, kWaitMs);
    }

    std::optional<Result> ResultOf(const fs::path& picture) const {
        for (const auto& [path, result] : m_results) {
            if (path == picture) {
                return result;
            }
        }
        return std::nullopt;
    }

    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<murivo::X11RootWallpaper> m_backend;
    std::vector<std::pair<fs::path, Result>> m_results;
};

TEST_F(X11RootWallpaperPrefetchTest, APicturePreparedAheadIsShownWithinApply) {
    const fs::path red = Picture("red.jpg", kRed);
    m_backend->Prefetch(red);
    ASSERT_TRUE(WaitForPrepared(red));
    const auto before = Published();

    ASSERT_TRUE(m_backend->Apply(red));
    // Nothing else ran in between: Apply itself put it up.
    EXPECT_NE(Published(), before);
    // It waited on the server as a batch thread; the event loop's thread is itself again.
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
    EXPECT_EQ(m_backend->PreparedPicture(), std::nullopt);
    ASSERT_TRUE(WaitForResult(red));
    EXPECT_EQ(ResultOf(red), Result::kShown);
}

TEST_F(X11RootWallpaperPrefetchTest, OutdatedOrUnwantedPreparationsAreNotShown) {
    // Changed on disk after it was prepared: prepared again, and the new content shows.
    const fs::path picture = Picture("changes.jpg", kRed);
    m_backend->Prefetch(picture);
    ASSERT_TRUE(WaitForPrepared(picture));
    Picture("changes.jpg", kBlue);
    const auto before = Published();
    ASSERT_TRUE(m_backend->Apply(picture));
    EXPECT_EQ(Published(), before) << "the outdated copy was shown";
    ASSERT_TRUE(WaitForResult(picture));
    EXPECT_EQ(ResultOf(picture), Result::kShown);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();

    // Another picture comes next after all: the prepared one is dropped.
    const fs::path green = Picture("green.jpg", kGreen);
    const fs::path yellow = Picture("yellow.jpg", kYellow);
    m_backend->Prefetch(green);
    ASSERT_TRUE(WaitForPrepared(green));
    ASSERT_TRUE(m_backend->Apply(yellow));
    EXPECT_EQ(m_backend->PreparedPicture(), std::nullopt);
    ASSERT_TRUE(WaitForResult(yellow));
    EXPECT_EQ(ResultOf(yellow), Result::kShown);
    EXPECT_TRUE(Near(Centre(), kYellow)) << std::hex << Centre();

    // A set still being prepared gives way to a later one, which is what stays on screen.
    const fs::path large = Picture("large red.jpg", kRed, {4000, 2500});
    ASSERT_TRUE(m_backend->Apply(large));
    ASSERT_TRUE(m_backend->Apply(green));
    ASSERT_TRUE(WaitForResult(green));
    EXPECT_EQ(ResultOf(large), Result::kSuperseded);
    EXPECT_EQ(ResultOf(green), Result::kShown);
    EXPECT_TRUE(Near(Centre(), kGreen)) << std::hex << Centre();
}

TEST_F(X11RootWallpaperPrefetchTest, AskedForWhilePreparedAheadItIsShownOnceReady) {
    // As a step does: the picture it shows was being prepared ahead, and the step names the next.
    const fs::path large = Picture("large blue.jpg", kBlue, {4000, 2500});
    const fs::path next = Picture("next.jpg", kRed);
    m_backend->Prefetch(large);
    ASSERT_TRUE(m_backend->Apply(large));
    m_backend->Prefetch(next);
    ASSERT_TRUE(WaitForResult(large));
    EXPECT_EQ(ResultOf(large), Result::kShown);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
    EXPECT_TRUE(WaitForPrepared(next));
}

TEST_F(X11RootWallpaperPrefetchTest, FailuresAreReportedAndKeepTheWallpaper) {
    const fs::path blue = Picture("blue.jpg", kBlue);
    ASSERT_TRUE(m_backend->Apply(blue));
    ASSERT_TRUE(WaitForResult(blue));
    const auto shown = Published();

    const fs::path folder = m_folder.path().toStdString();
    const fs::path broken = folder / "broken.jpg";
    const fs::path brokenAhead = folder / "broken ahead.jpg";
    for (const fs::path& path : {broken, brokenAhead}) {
        QFile file(QString::fromStdString(path.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff\xe0 not really a JPEG");
    }
    // Failing on the worker: reported once done, whether asked for directly or prepared ahead.
    m_backend->Prefetch(brokenAhead);
    for (const fs::path& path : {brokenAhead, broken}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(m_backend->Apply(path));
        ASSERT_TRUE(WaitForResult(path));
        EXPECT_EQ(ResultOf(path), Result::kFailed);
        EXPECT_EQ(Published(), shown);
    }
    // Failing at once: no such file.
    EXPECT_FALSE(m_backend->Apply(folder / "missing.jpg"));
    EXPECT_EQ(Published(), shown);
    EXPECT_TRUE(Near(Centre(), kBlue));
}

TEST_F(X11RootWallpaperPrefetchTest, TheEventLoopRunsWhileALargePictureIsPrepared) {
    const fs::path large = Picture("large.jpg", kRed, {6000, 4000});
    // A zero timer fires on every pass of the loop that finds nothing else to do. Were the
    // picture prepared inside Apply, its result (queued at once) would come before any tick.
    int ticksWhilePending = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!ResultOf(large)) {
            ++ticksWhilePending;
        }
    });
    probe.start();
    const auto before = Published();
    ASSERT_TRUE(m_backend->Apply(large));
    EXPECT_EQ(Published(), before);
    ASSERT_TRUE(WaitForResult(large));
    probe.stop();
    EXPECT_EQ(ResultOf(large), Result::kShown);
    EXPECT_GE(ticksWhilePending, 2);
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
}

TEST_F(X11RootWallpaperPrefetchTest, APictureThatCannotBeShownIsSkippedAtOnceUntilItChanges) {
    const fs::path blue = Picture("blue.jpg", kBlue);
    ASSERT_TRUE(m_backend->Apply(blue));
    ASSERT_TRUE(WaitForResult(blue));
    const auto shown = Published();

    // Its frame claims 40000x40000: far more memory than this screen may take.
    murivo::JpegRecipe recipe;
    recipe.progressive = true;
    recipe.channels = [](int, int, JSAMPLE* rgb) { rgb[0] = rgb[1] = rgb[2] = 90; };
    const murivo::Bytes huge = murivo::WithClaimedSize(murivo::EncodeJpeg(recipe), 40000, 40000);
    const fs::path folder = m_folder.path().toStdString();
    const fs::path direct = folder / "huge.jpg";
    const fs::path ahead = folder / "huge ahead.jpg";
    for (const fs::path& path : {direct, ahead}) {
        QFile file(QString::fromStdString(path.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(huge.data()), qint64(huge.size()));
    }
    m_backend->Prefetch(ahead);
    for (const fs::path& path : {ahead, direct}) {
        SCOPED_TRACE(path.string());
        // The first time it is tried (or found out ahead) and reported.
        ASSERT_TRUE(m_backend->Apply(path));
        ASSERT_TRUE(WaitForResult(path));
        EXPECT_EQ(ResultOf(path), Result::kFailed);
        // After that it fails at once, as long as the file stays as it is.
        EXPECT_FALSE(m_backend->Apply(path));
        m_backend->Prefetch(path);
        EXPECT_EQ(m_backend->PreparedPicture(), std::nullopt);
        EXPECT_EQ(Published(), shown);
    }
    // Made a real picture again: shown.
    m_results.clear();
    ASSERT_TRUE(fs::remove(direct));
    Picture("huge.jpg", kRed);
    ASSERT_TRUE(m_backend->Apply(direct));
    ASSERT_TRUE(WaitForResult(direct));
    EXPECT_EQ(ResultOf(direct), Result::kShown);
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
}

} // namespace
