#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "FakeNotifyIcon.h"
#include "FakeTimerService.h"
#include "FakeWallpaperSetter.h"
#include "ListScanWait.h"
#include "TestFolder.h"
#include "app/MainFrame.h"
#include "core/TrayMenu.h"
#include "settings/DataStore.h"
#include "settings/IniLocation.h"
#include "ui/SetWallPaperDlg.h"

using murivo::FakeNotifyIcon;
using murivo::FakeTimerService;
using murivo::FakeWallpaperSetter;
using murivo::WaitForList;

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<fs::path>;
constexpr std::uintptr_t kTimer = CMainFrame::ROTATION_TIMER_ID;
constexpr std::uintptr_t kProgress = CMainFrame::kScanProgressTimerId;
constexpr std::size_t kTreePictures = 1000; // per reading of the tree

// A tree of 50 folders of 200 files, one in ten a picture, made once for these tests. Settings
// that name it many times over make a large scan: each naming reads its 10,000 entries anew.
class MainFrameScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_trees = new TestFolder;
        for (int d = 0; d < 50; ++d) {
            for (int f = 0; f < 200; ++f) {
                const char* extension = f % 10 == 0 ? ".jpg" : ".txt";
                s_trees->Write(fs::path("tree") / ("d" + std::to_string(d)) /
                               ("p" + std::to_string(f) + extension));
            }
        }
    }
    static void TearDownTestSuite() {
        delete s_trees;
        s_trees = nullptr;
    }
    void SetUp() override { murivo::SetIniPathOverride(dir / "murivo.ini"); }
    void TearDown() override { murivo::SetIniPathOverride({}); }
    static fs::path Tree() { return *s_trees / "tree"; }

    // Settings naming `folder` `times` times, with a one-minute interval.
    void WriteIni(const fs::path& folder, int times) {
        std::string ini = "[WallPaper]\nFOLDER CNT=" + std::to_string(times) + "\n";
        for (int i = 0; i < times; ++i)
            ini += murivo::FolderKey(i) + "=" + folder.string() + "\n";
        dir.Write("murivo.ini",
                  ini + "IntervalType=2\nRandom=0\nStartOnBooting=0\nSetupOnStart=0\n");
    }

    // Presses OK in the settings dialog the next command opens, after `check` looked at it.
    static void OkWhenOpen(std::function<void()> check = {}) {
        QTimer::singleShot(0, [check] {
            CSetWallPaperDlg* open = CSetWallPaperDlg::OpenInstance();
            ASSERT_NE(open, nullptr);
            if (check)
                check();
            open->OnBnClickedOk();
        });
    }

    // The tips the icon was given after it was added, in order.
    std::vector<std::u16string> Tips() const {
        std::vector<std::u16string> tips;
        for (const FakeNotifyIcon::Request& request : tray.requests) {
            if (request.op == FakeNotifyIcon::Op::kModify &&
                (request.data.uFlags & murivo::kNifTip) != 0)
                tips.push_back(request.data.szTip);
        }
        return tips;
    }

    static inline TestFolder* s_trees = nullptr;
    TestFolder dir;
    FakeWallpaperSetter setter;
    FakeTimerService timer;
    FakeNotifyIcon tray;
};

TEST_F(MainFrameScan, TheIconIsThereAndTheLoopAnswersWhileALargeTreeIsScanned) {
    // 300,000 entries: a tenth of a second here, seconds under Wine.
    const std::size_t total = 30 * kTreePictures;
    WriteIni(Tree(), 30);
    CMainFrame frame(&timer, &tray);
    frame.OnCreate();
    // OnCreate has returned with the icon added and the list still being read.
    EXPECT_EQ(tray.Count(FakeNotifyIcon::Op::kAdd), 1);
    EXPECT_TRUE(frame.IsScanning());
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
    EXPECT_EQ(timer.StartsOf(kProgress),
              (std::vector<std::pair<std::uintptr_t, std::uint32_t>>{{kProgress, 1000}}));

    // A probe the loop answers whenever it is free: a count short of the whole tree's shows the
    // scan was under way when it answered.
    std::vector<std::size_t> answeredDuringScan;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (frame.IsScanning() && frame.ScannedPictures() < total)
            answeredDuringScan.push_back(frame.ScannedPictures());
    });
    probe.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answeredDuringScan.empty() || !frame.IsScanning(); },
                                30'000));
    ASSERT_FALSE(answeredDuringScan.empty()) << "the loop did not answer during the scan";

    // The progress tick shows the count found so far in the tip.
    ASSERT_TRUE(frame.IsScanning());
    timer.Fire(kProgress);
    ASSERT_EQ(Tips().size(), 1u);
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("^Murivo: 사진 ([0-9,]+)장 찾는 중…$"))
            .match(QString::fromStdU16String(Tips()[0]));
    ASSERT_TRUE(count.hasMatch()) << QString::fromStdU16String(Tips()[0]).toStdString();
    const std::size_t shown = QString(count.captured(1)).remove(',').toULongLong();
    EXPECT_GE(shown, answeredDuringScan.front());
    EXPECT_LE(shown, total);

    ASSERT_TRUE(WaitForList(frame));
    probe.stop();
    EXPECT_EQ(frame.m_wallPaper.Count(), total);
    // The rotation starts once the list is ready; the tip and the progress tick go.
    EXPECT_EQ(timer.StartsOf(kTimer),
              (std::vector<std::pair<std::uintptr_t, std::uint32_t>>{{kTimer, 60'000}}));
    EXPECT_EQ(timer.KillsOf(kProgress).size(), 1u);
    EXPECT_EQ(Tips().back(), CSystemTray::kTrayTip);
    EXPECT_TRUE(setter.applied.empty()) << "the first change comes one interval after the list";
    frame.OnDestroy();
}

TEST_F(MainFrameScan, ASecondOkDuringAScanTakesItsOwnListAndTheOldOneGoesOnMeanwhile) {
    for (const char* name : {"X.jpg", "Y.jpg", "Z.jpg"})
        dir.Write(fs::path("small") / name);
    dir.Write("last/A.jpg");
    dir.Write("last/B.jpg");
    WriteIni(dir / "small", 1);
    CMainFrame frame(&timer, &tray);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    const Paths small = frame.m_wallPaper.Files();
    ASSERT_EQ(small.size(), 3u);

    // OK on settings that name the large tree 300 times over.
    WriteIni(Tree(), 300);
    OkWhenOpen();
    frame.OnTrayCommand(ID_TRAY_SETTINGS);
    ASSERT_TRUE(frame.IsScanning());
    // Until the new list is ready the old one goes on: the rotation runs and steps act on it.
    EXPECT_NE(frame.m_nTimerId, 0u);
    frame.OnTrayCommand(ID_TRAY_NEXT);
    EXPECT_EQ(setter.applied, Paths{small[1]});

    // A second OK while that scan runs: its list is the one that comes, the other is dropped.
    WriteIni(dir / "last", 1);
    QSignalSpy ready(&frame, &CMainFrame::listReady);
    bool scanningAtOk = false;
    OkWhenOpen([&] { scanningAtOk = frame.IsScanning() && frame.ScannedPictures() < 300'000; });
    frame.OnTrayCommand(ID_TRAY_SETTINGS);
    ASSERT_TRUE(scanningAtOk) << "the first scan had ended before the second OK";
    ASSERT_TRUE(WaitForList(frame));
    EXPECT_EQ(ready.count(), 1);
    Paths files = frame.m_wallPaper.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Paths{dir / "last" / "A.jpg", dir / "last" / "B.jpg"}));
    // The rotation started afresh for the new list, and the next tick steps it.
    ASSERT_FALSE(timer.StartsOf(kTimer).empty());
    EXPECT_EQ(timer.started.back(), std::make_pair(kTimer, std::uint32_t{60'000}));
    timer.Fire(kTimer);
    EXPECT_EQ(setter.applied.back(), frame.m_wallPaper.Files()[1]);
    frame.OnDestroy();
}

TEST_F(MainFrameScan, APauseDuringTheScanKeepsTheRotationStoppedOnceTheListIsReady) {
    // Nothing runs on the loop before the pause: the scan is still under way then.
    WriteIni(Tree(), 5);
    CMainFrame frame(&timer, &tray);
    frame.OnCreate();
    ASSERT_TRUE(frame.IsScanning());
    frame.OnTrayCommand(ID_TRAY_PAUSE); // resume: the rotation runs on the empty list
    ASSERT_NE(frame.m_nTimerId, 0u);
    frame.OnTrayCommand(ID_TRAY_PAUSE); // and stops again
    ASSERT_TRUE(WaitForList(frame));
    EXPECT_EQ(frame.m_wallPaper.Count(), 5 * kTreePictures);
    EXPECT_EQ(frame.m_nTimerId, 0u);
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 1u);
    frame.OnDestroy();
}

TEST_F(MainFrameScan, TearDownDuringAScanStopsItAndTakesNoList) {
    WriteIni(Tree(), 1000);
    auto frame = std::make_unique<CMainFrame>(&timer, &tray);
    QSignalSpy ready(frame.get(), &CMainFrame::listReady);
    frame->OnCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ScannedPictures() > 0; }, 30'000));
    frame->OnDestroy();
    EXPECT_FALSE(frame->IsScanning());
    EXPECT_EQ(timer.KillsOf(kProgress).size(), 1u);
    frame.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
}

} // namespace
