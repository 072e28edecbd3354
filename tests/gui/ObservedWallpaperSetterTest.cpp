// What ObservedWallpaperSetter announces as the picture on screen: with the root window backend
// (which finishes a set later, on its worker) only what it really showed, once it is up; with a
// backend whose Apply is final, each picture it took, at once. Against a private Xvfb.
#include "app/ObservedWallpaperSetter.h"

#include "platform/linux/X11RootWallpaper.h"

#include "X11RootWallpaperServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Result = murivo::IWallpaperSetter::SetResult;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kWaitMs = 30000;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

class ObservedX11WallpaperTest : public SharedXvfbTest<kWidth, kHeight> {
protected:
    void SetUp() override {
        ConnectRoot();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_folder.isValid());
        auto backend = std::make_unique<murivo::X11RootWallpaper>(s_server->Display());
        m_backend = backend.get();
        // Each announcement records what the screen showed at that moment.
        m_setter = std::make_unique<murivo::ObservedWallpaperSetter>(
            std::move(backend),
            [this](const fs::path& picture) { m_announced.emplace_back(picture, Centre()); });
        EXPECT_TRUE(m_setter->SetResultHandler(
            [this](const fs::path& path, Result result) { m_results.emplace_back(path, result); }));
    }

    fs::path Picture(const std::string& name, QRgb colour, QSize size = {400, 250}) {
        return WriteSolidJpeg(m_folder.path(), name, colour, size);
    }

    QRgb Centre() const { return RootCentre(); }

    std::optional<Result> ResultOf(const fs::path& picture) const {
        for (const auto& [path, result] : m_results) {
            if (path == picture) {
                return result;
            }
        }
        return std::nullopt;
    }

    bool WaitForResult(const fs::path& picture) {
        return QTest::qWaitFor([&] { return ResultOf(picture).has_value(); }, kWaitMs);
    }

    std::vector<fs::path> Announced() const {
        std::vector<fs::path> pictures;
        for (const auto& entry : m_announced) {
            pictures.push_back(entry.first);
        }
        return pictures;
    }

    QTemporaryDir m_folder;
    murivo::X11RootWallpaper* m_backend = nullptr; // owned by m_setter
    std::unique_ptr<murivo::ObservedWallpaperSetter> m_setter;
    std::vector<std::pair<fs::path, QRgb>> m_announced;
    std::vector<std::pair<fs::path, Result>> m_results;
};

TEST_F(ObservedX11WallpaperTest, OnlyWhatTheScreenShowsIsAnnouncedAndOnlyOnceItShowsIt) {
    // Accepted but still being prepared, then given way to a later set: only the later one is
    // announced, and only once it is on the screen.
    const fs::path large = Picture("large red.jpg", kRed, {4000, 2500});
    const fs::path blue = Picture("blue.jpg", kBlue);
    ASSERT_TRUE(m_setter->Apply(large));
    EXPECT_TRUE(m_announced.empty()) << "announced before it was shown";
    ASSERT_TRUE(m_setter->Apply(blue));
    ASSERT_TRUE(WaitForResult(blue));
    EXPECT_EQ(ResultOf(large), Result::kSuperseded);
    EXPECT_EQ(ResultOf(blue), Result::kShown);
    ASSERT_EQ(Announced(), std::vector<fs::path>{blue});
    EXPECT_TRUE(Near(m_announced[0].second, kBlue)) << std::hex << m_announced[0].second;

    // Accepted, then failing on the worker: the screen and the announcement stay on blue.
    const fs::path broken = fs::path(m_folder.path().toStdString()) / "broken.jpg";
    {
        QFile file(QString::fromStdString(broken.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff\xe0 not really a JPEG");
    }
    ASSERT_TRUE(m_setter->Apply(broken));
    ASSERT_TRUE(WaitForResult(broken));
    EXPECT_EQ(ResultOf(broken), Result::kFailed);
    // Refused at once: no such file.
    EXPECT_FALSE(m_setter->Apply(fs::path(m_folder.path().toStdString()) / "missing.jpg"));
    EXPECT_EQ(Announced(), std::vector<fs::path>{blue});

    // Prepared ahead, so shown within Apply: announced once, from the backend's report.
    const fs::path green = Picture("green.jpg", kGreen);
    m_setter->Prefetch(green);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_backend->PreparedPicture() == green; }, kWaitMs));
    ASSERT_TRUE(m_setter->Apply(green));
    ASSERT_TRUE(WaitForResult(green));
    ASSERT_EQ(Announced(), (std::vector<fs::path>{blue, green}));
    EXPECT_TRUE(Near(m_announced[1].second, kGreen)) << std::hex << m_announced[1].second;
}

// A backend whose Apply is final, as every backend but the root window's is.
class FinalAnswerSetter : public murivo::IWallpaperSetter {
public:
    explicit FinalAnswerSetter(bool succeed) : m_succeed(succeed) {}
    bool Apply(const fs::path&) override { return m_succeed; }
    std::string Name() const override { return "final"; }

private:
    bool m_succeed;
};

TEST(ObservedWallpaperSetterTest, AFinalAnswerIsAnnouncedAtOnceWhenTheDesktopTookIt) {
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed);
        std::vector<fs::path> announced;
        murivo::ObservedWallpaperSetter setter(
            std::make_unique<FinalAnswerSetter>(succeed),
            [&](const fs::path& picture) { announced.push_back(picture); });
        int reports = 0;
        EXPECT_FALSE(setter.SetResultHandler([&](const fs::path&, Result) { ++reports; }));
        EXPECT_EQ(setter.Apply("/pictures/a.jpg"), succeed);
        // Within Apply, with no event loop run in between.
        EXPECT_EQ(announced,
                  succeed ? std::vector<fs::path>{"/pictures/a.jpg"} : std::vector<fs::path>{});
        QCoreApplication::processEvents();
        EXPECT_EQ(reports, 0);
    }
    // No backend at all: nothing is taken, nothing announced.
    bool called = false;
    murivo::ObservedWallpaperSetter none(nullptr, [&](const fs::path&) { called = true; });
    EXPECT_FALSE(none.Apply("/pictures/a.jpg"));
    EXPECT_FALSE(called);
}

// A backend with two monitors that answers at once or, like the root window's, reports later.
class TwoMonitorSetter : public murivo::IWallpaperSetter {
public:
    explicit TwoMonitorSetter(bool reportsLater) : m_reportsLater(reportsLater) {}
    bool Apply(const fs::path&) override { return true; }
    std::vector<murivo::Monitor> Monitors() override {
        return {{"DP-1", 0, 0, 1920, 1080, true}, {"DP-2", 1920, 0, 1080, 1920, false}};
    }
    bool ApplyEach(const std::vector<murivo::MonitorPicture>&) override { return true; }
    bool SetResultHandler(ResultHandler handler) override {
        reportTo = std::move(handler);
        return m_reportsLater;
    }
    std::string Name() const override { return "two"; }
    ResultHandler reportTo;

private:
    bool m_reportsLater;
};

TEST(ObservedWallpaperSetterTest, APicturePerMonitorIsAnnouncedOnceTheDesktopShowsIt) {
    using Shown = std::vector<murivo::MonitorPicture>;
    const Shown pair = {{"DP-1", "/p/a.jpg"}, {"DP-2", "/p/b.jpg"}};
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later);
        auto backend = std::make_unique<TwoMonitorSetter>(later);
        TwoMonitorSetter* two = backend.get();
        std::vector<fs::path> primary;
        std::vector<Shown> each;
        murivo::ObservedWallpaperSetter setter(
            std::move(backend), [&](const fs::path& picture) { primary.push_back(picture); },
            [&](const Shown& shown) { each.push_back(shown); });
        EXPECT_EQ(setter.Monitors().size(), 2u);
        EXPECT_TRUE(setter.ApplyEach(pair));
        if (later) {
            EXPECT_TRUE(each.empty());
            two->reportTo("/p/a.jpg", Result::kShown);
        }
        EXPECT_TRUE(setter.Apply("/p/c.jpg"));
        if (later)
            two->reportTo("/p/c.jpg", Result::kShown);
        // The one picture for all monitors clears the map again.
        EXPECT_EQ(primary, (std::vector<fs::path>{"/p/a.jpg", "/p/c.jpg"}));
        EXPECT_EQ(each, (std::vector<Shown>{pair, {}}));
    }
}

TEST(ObservedWallpaperSetterTest, APicturePerMonitorThatGaveWayIsNeverAnnounced) {
    auto backend = std::make_unique<TwoMonitorSetter>(true);
    TwoMonitorSetter* two = backend.get();
    std::vector<std::vector<murivo::MonitorPicture>> each;
    murivo::ObservedWallpaperSetter setter(
        std::move(backend), [](const fs::path&) {},
        [&](const std::vector<murivo::MonitorPicture>& shown) { each.push_back(shown); });
    EXPECT_TRUE(setter.ApplyEach({{"DP-1", "/p/a.jpg"}, {"DP-2", "/p/b.jpg"}}));
    EXPECT_TRUE(setter.ApplyEach({{"DP-1", "/p/c.jpg"}, {"DP-2", "/p/d.jpg"}}));
    two->reportTo("/p/a.jpg", Result::kSuperseded);
    two->reportTo("/p/c.jpg", Result::kShown);
    EXPECT_EQ(each, (std::vector<std::vector<murivo::MonitorPicture>>{
                        {{"DP-1", "/p/c.jpg"}, {"DP-2", "/p/d.jpg"}}}));
}

} // namespace
