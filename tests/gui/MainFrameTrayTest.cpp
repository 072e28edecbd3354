#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "FakeNotifyIcon.h"
#include "ListScanWait.h"
#include "TestFolder.h"
#include "app/ITimerService.h"
#include "app/MainFrame.h"
#include "settings/IniLocation.h"
#include "ui/SetWallPaperDlg.h"

using murivo::FakeNotifyIcon;

namespace {

namespace fs = std::filesystem;
using Op = FakeNotifyIcon::Op;

// The rotation timer's requests; the scan's progress timer is left out.
class RecordingTimer : public murivo::ITimerService {
public:
    void SetTickHandler(TickHandler) override {}
    std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t periodMs) override {
        if (id == CMainFrame::ROTATION_TIMER_ID)
            periods.push_back(periodMs);
        return id;
    }
    void KillTimer(std::uintptr_t id) override {
        if (id == CMainFrame::ROTATION_TIMER_ID)
            ++kills;
    }
    std::vector<std::uint32_t> periods;
    int kills = 0;
};

// A frame over a fake tray, with settings naming one folder and a one-minute interval.
class MainFrameTray : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write(fs::path("pictures") / "a.jpg");
        m_dir.Write("murivo.ini",
                    "[WallPaper]\nFOLDER CNT=1\nFolder 00=" + (m_dir / "pictures").string() +
                        "\nIntervalType=2\nRandom=0\nStartOnBooting=0\nSetupOnStart=0\n");
        murivo::SetIniPathOverride(m_dir / "murivo.ini");
        m_frame = std::make_unique<CMainFrame>(&m_timer, &m_tray);
    }
    void TearDown() override {
        m_frame.reset();
        murivo::SetIniPathOverride({});
    }
    murivo::MessageTarget FrameWindow() const {
        return m_tray.requests.empty() ? murivo::MessageTarget() : m_tray.requests[0].data.hWnd;
    }

    TestFolder m_dir;
    FakeNotifyIcon m_tray;
    RecordingTimer m_timer;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(MainFrameTray, CreationAddsTheIconLastWithTheFrameAsItsWindow) {
    EXPECT_EQ(m_frame->OnCreate(), 0);
    ASSERT_EQ(m_tray.requests.size(), 1u);
    EXPECT_EQ(m_tray.requests[0].op, Op::kAdd);
    // The icon is there while the folders are scanned; the rotation starts once the list is.
    EXPECT_TRUE(m_frame->IsScanning());
    EXPECT_TRUE(m_timer.periods.empty());
    ASSERT_TRUE(murivo::WaitForList(*m_frame));
    EXPECT_EQ(m_timer.periods, (std::vector<std::uint32_t>{60'000}));
    ASSERT_NE(m_frame->m_hTrayIcon, nullptr);
    EXPECT_EQ(m_tray.requests[0].data.hIcon, m_frame->m_hTrayIcon.get());
    EXPECT_EQ(m_frame->m_hTrayIcon->actualSize(QSize(32, 32)), QSize(32, 32));

    const murivo::MessageTarget window = FrameWindow();
    ASSERT_TRUE(window);
    // Only the callback message is the frame's tray notification; its result is always 1.
    EXPECT_EQ(window(0x807B, 132, 0x0202), 1);
    EXPECT_EQ(window(0x807C, 132, 0x0203), 0);
    EXPECT_EQ(m_timer.kills, 0) << "a message other than 0x807B reached OnTrayIconNotify";
}

TEST_F(MainFrameTray, LeftDoubleClickRunsTheSettingsDialogThenRestartsTheRotation) {
    m_frame->OnCreate();
    ASSERT_TRUE(murivo::WaitForList(*m_frame));
    const murivo::MessageTarget window = FrameWindow();
    ASSERT_TRUE(window);
    // The mouse message sits in the low 16 bits; the high bits do not matter.
    for (std::intptr_t lParam : {std::intptr_t{0x0203}, std::intptr_t{0x00420203}}) {
        SCOPED_TRACE(lParam);
        m_timer.periods.clear();
        m_timer.kills = 0;
        bool dialogSeen = false;
        int ticks = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (CSetWallPaperDlg* dialog = CSetWallPaperDlg::OpenInstance()) {
                dialogSeen = true;
                EXPECT_EQ(m_frame->m_nTimerId, 0u) << "rotation runs while the dialog is open";
                dialog->reject();
            } else if (++ticks > 500) {
                // Some other modal loop: end it so that the test fails instead of hanging.
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    modal->reject();
            }
        });
        closer.start(10);
        EXPECT_EQ(window(0x807B, 132, lParam), 1);
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(m_timer.kills, 1);
        EXPECT_EQ(m_timer.periods, (std::vector<std::uint32_t>{60'000}));
        EXPECT_NE(m_frame->m_nTimerId, 0u);
    }
}

TEST_F(MainFrameTray, OtherMouseMessagesLeaveTheRotationAlone) {
    m_frame->OnCreate();
    ASSERT_TRUE(murivo::WaitForList(*m_frame));
    const murivo::MessageTarget window = FrameWindow();
    ASSERT_TRUE(window);
    // Left press, left release, single click's move, right press: nothing happens.
    for (std::intptr_t lParam : {0x0201, 0x0202, 0x0200, 0x0204}) {
        EXPECT_EQ(window(0x807B, 132, lParam), 1);
    }
    EXPECT_EQ(m_timer.kills, 0);
    EXPECT_EQ(m_timer.periods.size(), 1u);
    EXPECT_EQ(CSetWallPaperDlg::OpenInstance(), nullptr);
}

TEST_F(MainFrameTray, TearDownDropsTheImageAndDestructionTakesTheIconAwayOnce) {
    m_frame->OnCreate();
    m_frame->OnDestroy();
    EXPECT_EQ(m_frame->m_hTrayIcon, nullptr);
    EXPECT_EQ(m_tray.Count(Op::kDelete), 0) << "the icon leaves with the frame object, not before";
    m_frame.reset();
    ASSERT_EQ(m_tray.Count(Op::kDelete), 1);
    EXPECT_EQ(m_tray.requests.back().data.uFlags, 0u);
    EXPECT_EQ(m_tray.requests.back().data.uID, 132u);
}

} // namespace
