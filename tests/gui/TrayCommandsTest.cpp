#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

#include "FakeNotifyIcon.h"
#include "FakeTimerService.h"
#include "FakeWallpaperSetter.h"
#include "ListScanWait.h"
#include "TestFolder.h"
#include "app/MainFrame.h"
#include "app/UpdateSearch.h"
#include "core/TrayMenu.h"
#include "settings/IniLocation.h"
#include "ui/ModalHooks.h"
#include "ui/SetWallPaperDlg.h"
#include "ui/WallNaviDlg.h"

using murivo::FakeNotifyIcon;
using murivo::FakeTimerService;
using murivo::FakeWallpaperSetter;

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<fs::path>;
constexpr std::uintptr_t kTimer = CMainFrame::ROTATION_TIMER_ID;

TEST(UpdateSearch, HomePageWithTheSearchPathPercentEncoded) {
    const struct {
        const char* homePage;
        const char* address; // null: nothing may be opened
    } cases[] = {
        {"http://murivo.example.com", "http://murivo.example.com/search/%EB%B0%B0%EA%B2%BD"},
        {"https://example.org:8443/murivo/",
         "https://example.org:8443/murivo/search/%EB%B0%B0%EA%B2%BD"},
        {"http://예시.kr?q=1#top", "http://xn--vv4b11d.kr/search/%EB%B0%B0%EA%B2%BD"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.org", nullptr},
        {"http://", nullptr},
        {"murivo.example.com", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homePage);
        const QUrl url = murivo::UpdateSearchAddress(c.homePage);
        if (c.address == nullptr)
            EXPECT_FALSE(murivo::IsWebAddress(url)) << url.toString().toStdString();
        else
            EXPECT_EQ(url.toEncoded().toStdString(), c.address);
    }
}

// A frame on a fake tray, a fake timer and a fake wallpaper setter, with pictures X, Y and Z.
class TrayCommands : public ::testing::Test {
protected:
    void SetUp() override {
        murivo::SetIniPathOverride(dir / "murivo.ini");
        murivo::SetUrlOpenerHook([this](const QUrl& url) {
            opened.push_back(url.toEncoded().toStdString());
            return true;
        });
    }
    void TearDown() override {
        if (frame)
            frame->OnDestroy();
        frame.reset();
        murivo::SetUrlOpenerHook({});
        murivo::SetIniPathOverride({});
    }

    // Without the folder, the settings name one that is gone: the list stays empty and the
    // folder count is 0, but the interval type is read.
    void Start(int interval, bool folder = true, const std::string& platform = "") {
        for (const char* name : {"X.jpg", "Y.jpg", "Z.jpg"})
            dir.Write(fs::path("pics") / name);
        dir.Write("murivo.ini", "[WallPaper]\nFOLDER CNT=1\nFolder 00=" +
                                    (dir / (folder ? "pics" : "gone")).string() +
                                    "\nIntervalType=" + std::to_string(interval) +
                                    "\nRandom=0\nStartOnBooting=0\nSetupOnStart=0\n" + platform);
        frame = std::make_unique<CMainFrame>(&timer, &tray);
        frame->OnCreate();
        ASSERT_TRUE(murivo::WaitForList(*frame));
    }

    Paths Files() const { return frame->m_wallPaper.Files(); }
    // What a host that draws the menu itself would show now.
    std::string HostMenuFirstRow() { return tray.hostMenus.at(132).rows().at(0).text; }

    TestFolder dir;
    FakeWallpaperSetter setter;
    FakeTimerService timer;
    FakeNotifyIcon tray;
    std::vector<std::string> opened;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(TrayCommands, PauseThenResumeStartsAFullPeriodAndTheMenuFollows) {
    Start(2);
    ASSERT_EQ(timer.StartsOf(kTimer).size(), 1u);
    EXPECT_EQ(HostMenuFirstRow(), "일시 정지");
    // The icon is in place before the scan's list starts the rotation, which it heard of too.
    const int refreshesAtStart = tray.hostMenuRefreshes[132];
    EXPECT_GE(refreshesAtStart, 1);

    frame->OnTrayCommand(ID_TRAY_PAUSE);
    EXPECT_EQ(timer.KillsOf(kTimer), std::vector<std::uintptr_t>{kTimer});
    EXPECT_EQ(frame->m_nTimerId, 0u);
    EXPECT_EQ(HostMenuFirstRow(), "중지해제");

    frame->OnTrayCommand(ID_TRAY_PAUSE);
    EXPECT_EQ(timer.StartsOf(kTimer).back(), std::make_pair(kTimer, std::uint32_t{60'000}));
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 2u);
    EXPECT_EQ(frame->m_nTimerId, kTimer);
    EXPECT_EQ(HostMenuFirstRow(), "일시 정지");
    // A host holding a copy of the menu heard of both changes.
    EXPECT_EQ(tray.hostMenuRefreshes[132], refreshesAtStart + 2);
    EXPECT_TRUE(setter.applied.empty());
}

TEST_F(TrayCommands, ResumeOfTypeTenChangesOnceAndStaysStopped) {
    Start(10);
    ASSERT_EQ(setter.applied, Paths{Files()[1]});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(HostMenuFirstRow(), "중지해제");
        frame->OnTrayCommand(ID_TRAY_PAUSE);
    }
    EXPECT_EQ(setter.applied, (Paths{Files()[1], Files()[2], Files()[0]}));
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
    EXPECT_EQ(frame->m_nTimerId, 0u);
}

TEST_F(TrayCommands, ResumeWithoutFoldersStartsATimerWhoseTicksChangeNothing) {
    Start(0, false);
    ASSERT_EQ(frame->m_dataStore.m_nFolderCount, 0);
    EXPECT_TRUE(timer.StartsOf(kTimer).empty());
    frame->OnTrayCommand(ID_TRAY_PAUSE);
    EXPECT_EQ(timer.StartsOf(kTimer),
              (std::vector<std::pair<std::uintptr_t, std::uint32_t>>{{kTimer, 10'000}}));
    timer.Fire(kTimer);
    EXPECT_TRUE(setter.applied.empty());
}

TEST_F(TrayCommands, NextAndPreviousLeaveTheTimerAlone) {
    Start(3);
    frame->OnTrayCommand(ID_TRAY_NEXT);
    frame->OnTrayCommand(ID_TRAY_NEXT);
    frame->OnTrayCommand(ID_TRAY_PREV);
    EXPECT_EQ(setter.applied, (Paths{Files()[1], Files()[2], Files()[1]}));
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 1u);
    EXPECT_TRUE(timer.KillsOf(kTimer).empty());
    EXPECT_EQ(frame->m_nTimerId, kTimer);
}

TEST_F(TrayCommands, DismissedMenuAndUnknownIdsDoNothing) {
    Start(3);
    for (unsigned id : {0u, 1u, 32778u, 57664u, 0xFFFFFFFFu})
        frame->OnTrayCommand(id);
    frame->OnTrayMenuCommand();
    QCoreApplication::processEvents();
    EXPECT_TRUE(setter.applied.empty());
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 1u);
    EXPECT_TRUE(timer.KillsOf(kTimer).empty());
    EXPECT_EQ(frame->m_pNaviDlg, nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(TrayCommands, NavigationStopsTheRotationAndMakesOneDialogForTheProgramsLife) {
    Start(3);
    frame->OnTrayCommand(ID_TRAY_NAVIGATE);
    EXPECT_EQ(timer.KillsOf(kTimer).size(), 1u);
    EXPECT_EQ(frame->m_nTimerId, 0u);
    QPointer<CWallNaviDlg> dialog = frame->m_pNaviDlg;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_pWallPaper, &frame->m_wallPaper);
    dialog->m_btnNext.click();
    EXPECT_EQ(setter.applied, Paths{Files()[1]});

    // Closed (hidden), the list pointer lost, the rotation resumed: opening again gives the same
    // window back, with the list and a stopped rotation.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    dialog->m_pWallPaper = nullptr;
    frame->OnTrayCommand(ID_TRAY_PAUSE);
    ASSERT_NE(frame->m_nTimerId, 0u);
    frame->OnTrayCommand(ID_TRAY_NAVIGATE);
    EXPECT_EQ(frame->m_pNaviDlg, dialog.data());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_pWallPaper, &frame->m_wallPaper);
    EXPECT_EQ(frame->m_nTimerId, 0u);
    EXPECT_EQ(timer.KillsOf(kTimer).size(), 2u);
    int dialogs = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        dialogs += qobject_cast<CWallNaviDlg*>(window) != nullptr ? 1 : 0;
    EXPECT_EQ(dialogs, 1);

    // Tear-down deletes it, once: the frame's own deletion afterwards touches it no more.
    frame->OnDestroy();
    EXPECT_TRUE(dialog.isNull());
    frame.reset();
}

TEST_F(TrayCommands, WithEachMonitorTheTickTheMenuAndTheNavigationStepEveryMonitor) {
    setter.monitors = {{"b", 1920, 0, 1920, 1080, false}, {"a", 0, 0, 1920, 1080, true}};
    CWallPaper::SetEachMonitor(true);
    Start(3);
    const Paths files = Files();
    const auto both = [&files](size_t onA, size_t onB) {
        return std::vector<murivo::MonitorPicture>{{"a", files[onA]}, {"b", files[onB]}};
    };
    timer.Fire(kTimer);
    frame->OnTrayCommand(ID_TRAY_NEXT);
    frame->OnTrayCommand(ID_TRAY_PREV);
    frame->OnTrayCommand(ID_TRAY_NAVIGATE);
    ASSERT_NE(frame->m_pNaviDlg, nullptr);
    frame->m_pNaviDlg->m_btnNext.click();
    frame->m_pNaviDlg->m_btnPrev.click();
    EXPECT_EQ(setter.appliedEach, (std::vector<std::vector<murivo::MonitorPicture>>{
                                      both(1, 2), both(0, 1), both(1, 2), both(0, 1), both(1, 2)}));
    EXPECT_TRUE(setter.applied.empty());
}

TEST_F(TrayCommands, TearDownWithoutNavigationTouchesNoDialog) {
    Start(3);
    frame->OnDestroy();
    EXPECT_EQ(frame->m_pNaviDlg, nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWallNaviDlg*>(window), nullptr);
}

TEST_F(TrayCommands, ExitPostsTheCloseAndNothingRunsAfterIt) {
    Start(3);
    QSignalSpy destroyed(frame.get(), &CMainFrame::frameDestroyed);
    frame->OnTrayCommand(ID_APP_EXIT);
    EXPECT_EQ(destroyed.count(), 0) << "the close was not posted";
    EXPECT_EQ(frame->m_nTimerId, kTimer);
    frame->OnTrayCommand(ID_TRAY_NEXT);
    frame->OnTrayCommand(ID_APP_EXIT);
    QCoreApplication::processEvents();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(timer.KillsOf(kTimer), std::vector<std::uintptr_t>{kTimer});
    EXPECT_TRUE(setter.applied.empty()) << "a command ran while the program was ending";
}

TEST_F(TrayCommands, UpdateOpensTheHomePagesSearchAndOnlyAWebAddress) {
    const struct {
        std::string platform;
        std::vector<std::string> opened;
    } cases[] = {
        {"", {"http://murivo.example.com/search/%EB%B0%B0%EA%B2%BD"}},
        {"[Platform]\nHomePage=https://murivo.example.org/ko\n",
         {"https://murivo.example.org/ko/search/%EB%B0%B0%EA%B2%BD"}},
        {"[Platform]\nHomePage=file:///home\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        Start(3, true, c.platform);
        opened.clear();
        frame->OnTrayCommand(ID_TRAY_UPDATE);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(frame->m_nTimerId, kTimer);
        frame->OnDestroy();
        frame.reset();
    }
}

// Rejects the settings dialog as soon as it is open; counts how often it was seen.
class SettingsCanceller {
public:
    SettingsCanceller() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (CSetWallPaperDlg* dialog = CSetWallPaperDlg::OpenInstance()) {
                ++seen;
                dialog->reject();
            }
        });
        m_timer.start(10);
    }
    int seen = 0;

private:
    QTimer m_timer;
};

TEST_F(TrayCommands, SettingsCancelledStillResumesAPausedRotation) {
    Start(3);
    frame->OnTrayCommand(ID_TRAY_PAUSE);
    SettingsCanceller canceller;
    frame->OnTrayCommand(ID_TRAY_SETTINGS);
    EXPECT_EQ(canceller.seen, 1);
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 2u);
    EXPECT_EQ(timer.StartsOf(kTimer).back(), std::make_pair(kTimer, std::uint32_t{600'000}));
    EXPECT_NE(frame->m_nTimerId, 0u);
}

TEST_F(TrayCommands, ASecondSettingsRequestLeavesTheRotationToTheFirst) {
    Start(3);
    std::size_t startsBefore = 0;
    bool stoppedWhileOpen = false;
    QTimer second;
    second.setSingleShot(true);
    QObject::connect(&second, &QTimer::timeout, [&] {
        CSetWallPaperDlg* open = CSetWallPaperDlg::OpenInstance();
        ASSERT_NE(open, nullptr);
        startsBefore = timer.StartsOf(kTimer).size();
        // The double-click or menu while the dialog is open: it only comes forward.
        frame->OnTrayIconNotify(132, 0x0203);
        stoppedWhileOpen = frame->m_nTimerId == 0 &&
                           timer.StartsOf(kTimer).size() == startsBefore &&
                           CSetWallPaperDlg::OpenInstance() == open;
        open->reject();
    });
    second.start(20);
    frame->OnTrayCommand(ID_TRAY_SETTINGS);
    EXPECT_TRUE(stoppedWhileOpen);
    EXPECT_EQ(timer.StartsOf(kTimer).size(),
              startsBefore + 1); // one restart, from the first request
    EXPECT_NE(frame->m_nTimerId, 0u);
}

TEST_F(TrayCommands, HostMenuPickRunsTheCommandOnce) {
    Start(3);
    ASSERT_EQ(tray.hostMenus.count(132), 1u);
    const murivo::HostMenu& menu = tray.hostMenus.at(132);
    EXPECT_EQ(menu.rows(), murivo::BuildTrayMenu(false));
    menu.onCommand(ID_TRAY_NEXT);
    EXPECT_EQ(setter.applied, Paths{Files()[1]});
    menu.onCommand(ID_TRAY_PAUSE);
    EXPECT_EQ(menu.rows(), murivo::BuildTrayMenu(true));
}

// Runs `pick` on the popup menu once it is open; records what it showed.
class PopupPicker {
public:
    explicit PopupPicker(std::function<void(QMenu&)> pick) : m_pick(std::move(pick)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible())
                return;
            ++shown;
            menus.push_back(menu);
            for (const QAction* action : menu->actions())
                texts.push_back(action->isSeparator() ? "" : action->text().toStdString());
            m_pick(*menu);
        });
        m_timer.start(10);
    }
    int shown = 0;
    std::vector<const QMenu*> menus;
    std::vector<std::string> texts;

private:
    std::function<void(QMenu&)> m_pick;
    QTimer m_timer;
};

TEST_F(TrayCommands, RightButtonReleaseShowsTheMenuAndRunsThePickOnce) {
    Start(3);
    ASSERT_FALSE(tray.requests.empty());
    const murivo::MessageTarget window = tray.requests[0].data.hWnd;
    frame->OnTrayCommand(ID_TRAY_PAUSE);
    const QMenu* firstMenu = nullptr;
    {
        PopupPicker picker([](QMenu& menu) {
            menu.setActiveAction(menu.actions().at(3));
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        EXPECT_EQ(window(0x807B, 132, 0x0205), 1);
        EXPECT_EQ(picker.shown, 1);
        EXPECT_EQ(picker.texts, (std::vector<std::string>{"중지해제", "윈도우 바탕화면 배경 설정",
                                                          "", "다음 배경으로", "이전 배경으로",
                                                          "윈도우 바탕화면 빠른 탐색", "",
                                                          "프로그램 업데이트 확인", "종료"}));
        firstMenu = picker.menus.at(0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(setter.applied, Paths{Files()[1]});
    EXPECT_EQ(frame->m_nTimerId, 0u);

    // Dismissed with Esc: nothing runs.
    PopupPicker escape([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    EXPECT_EQ(window(0x807B, 132, 0x0205), 1);
    EXPECT_EQ(escape.shown, 1);
    EXPECT_EQ(escape.texts.at(0), "중지해제");
    // The menu was made once; the second showing only relabelled it.
    EXPECT_EQ(escape.menus, std::vector<const QMenu*>{firstMenu});
    QCoreApplication::processEvents();
    EXPECT_EQ(setter.applied.size(), 1u);
    EXPECT_EQ(timer.StartsOf(kTimer).size(), 1u);
}

} // namespace
