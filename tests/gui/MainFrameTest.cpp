#include <gtest/gtest.h>

#include "FakeTimerService.h"
#include "FakeWallpaperSetter.h"
#include "ListScanWait.h"
#include "TestFolder.h"
#include "app/MainFrame.h"
#include "core/TrayMenu.h"
#include "settings/IniLocation.h"

using murivo::FakeTimerService;
using murivo::FakeWallpaperSetter;
using murivo::WaitForList;

namespace fs = std::filesystem;

namespace {

constexpr std::uintptr_t kTimer = CMainFrame::ROTATION_TIMER_ID;
using Paths = std::vector<fs::path>;

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { murivo::SetIniPathOverride(ini); }
    void TearDown() override { murivo::SetIniPathOverride({}); }

    // Three pictures in one folder and an ini naming it.
    void WriteSettings(int interval, int random = 0) {
        for (const char* name : {"X.jpg", "Y.jpg", "Z.jpg"})
            dir.Write(fs::path("pics") / name);
        dir.Write("murivo.ini", "[WallPaper]\nFOLDER CNT=1\nFolder 00=" + (dir / "pics").string() +
                                    "\nIntervalType=" + std::to_string(interval) +
                                    "\nRandom=" + std::to_string(random) +
                                    "\nStartOnBooting=0\nSetupOnStart=0\n");
    }

    TestFolder dir;
    fs::path ini = dir / "murivo.ini";
    FakeWallpaperSetter setter;
    FakeTimerService timer;
};

TEST_F(MainFrameTest, EachIntervalTypeStartsItsPeriod) {
    const std::pair<int, std::uint32_t> table[] = {
        {0, 10'000},     {1, 30'000},     {2, 60'000},    {3, 600'000},
        {4, 1'200'000},  {5, 1'800'000},  {6, 3'600'000}, {7, 21'600'000},
        {8, 43'200'000}, {9, 86'400'000}, {11, 1'000}};
    for (const auto& [type, period] : table) {
        FakeTimerService t;
        CMainFrame frame(&t);
        frame.StartRotationTimer(type);
        ASSERT_EQ(t.started.size(), 1u) << type;
        EXPECT_EQ(t.started[0], std::make_pair(CMainFrame::ROTATION_TIMER_ID, period)) << type;
        EXPECT_EQ(frame.m_nTimerId, CMainFrame::ROTATION_TIMER_ID);
    }
    for (int type : {10, 12, -1, 1 << 30}) {
        FakeTimerService t;
        CMainFrame frame(&t);
        frame.StartRotationTimer(type);
        EXPECT_TRUE(t.started.empty()) << type;
        EXPECT_EQ(frame.m_nTimerId, 0u);
    }
}

TEST_F(MainFrameTest, NoSettingsFileChangesNothing) {
    CMainFrame frame(&timer);
    EXPECT_EQ(frame.OnCreate(), 0);
    ASSERT_TRUE(WaitForList(frame));
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
    EXPECT_TRUE(setter.applied.empty());
    EXPECT_TRUE(frame.m_wallPaper.Files().empty());
}

TEST_F(MainFrameTest, TypeTenChangesOnceAtStartAndRunsNoTimer) {
    WriteSettings(10);
    CMainFrame frame(&timer);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    const Paths list = frame.m_wallPaper.Files();
    ASSERT_EQ(setter.applied.size(), 1u);
    EXPECT_EQ(setter.applied[0], list[1]);
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
    EXPECT_EQ(frame.m_nTimerId, 0u);
    // No tick follows, so nothing is prepared ahead for one.
    EXPECT_TRUE(setter.prefetched.empty());
    // A step from the menu still names the one after it: a user who steps tends to step again.
    frame.OnTrayCommand(ID_TRAY_NEXT);
    EXPECT_EQ(setter.applied, (Paths{list[1], list[2]}));
    EXPECT_EQ(setter.prefetched, Paths{list[0]});
}

TEST_F(MainFrameTest, UnknownTypeWithFoldersDoesNothing) {
    for (int type : {12, -1}) {
        WriteSettings(type);
        FakeTimerService t;
        CMainFrame frame(&t);
        frame.OnCreate();
        ASSERT_TRUE(WaitForList(frame));
        EXPECT_TRUE(t.StartsOf(kTimer).empty()) << type;
        EXPECT_TRUE(setter.applied.empty()) << type;
    }
}

TEST_F(MainFrameTest, TicksStepTheShuffledListFromIndexOne) {
    WriteSettings(0, 1);
    CMainFrame frame(&timer);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    ASSERT_EQ(timer.StartsOf(kTimer).size(), 1u);
    Paths list = frame.m_wallPaper.Files();
    timer.Fire(101); // not the rotation timer
    EXPECT_TRUE(setter.applied.empty());
    // Starting the rotation already names the first tick's picture, so it can be made ready.
    EXPECT_EQ(setter.prefetched, Paths{list[1]});
    timer.Fire(CMainFrame::ROTATION_TIMER_ID);
    timer.Fire(CMainFrame::ROTATION_TIMER_ID);
    EXPECT_EQ(setter.applied, (Paths{list[1], list[2]}));
    EXPECT_EQ(setter.prefetched, (Paths{list[1], list[2], list[0]}));
}

TEST_F(MainFrameTest, TearDownKillsOnlyARunningTimer) {
    WriteSettings(3);
    {
        CMainFrame frame(&timer);
        frame.OnCreate();
        ASSERT_TRUE(WaitForList(frame));
        frame.OnDestroy();
        EXPECT_EQ(timer.KillsOf(kTimer),
                  std::vector<std::uintptr_t>{CMainFrame::ROTATION_TIMER_ID});
        EXPECT_EQ(frame.m_nTimerId, 0u);
    }
    FakeTimerService stopped;
    CMainFrame frame(&stopped);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    frame.StopRotationTimer();
    frame.OnDestroy();
    EXPECT_EQ(stopped.KillsOf(kTimer).size(), 1u); // the stop, not the tear-down
}

TEST_F(MainFrameTest, FailedTimerCountsAsStopped) {
    WriteSettings(2);
    timer.failStart = true;
    CMainFrame frame(&timer);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 1u);
    EXPECT_EQ(frame.m_nTimerId, 0u);
}

TEST_F(MainFrameTest, RestartRotationNeedsFolders) {
    CMainFrame frame(&timer);
    frame.OnCreate();
    ASSERT_TRUE(WaitForList(frame));
    EXPECT_TRUE(frame.RestartRotation());
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
}

} // namespace
