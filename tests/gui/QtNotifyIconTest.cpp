#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <vector>

#include "core/SystemTray.h"
#include "ui/QtNotifyIcon.h"
#include "ui/TrayIconImage.h"

namespace {

struct Message {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const Message&) const = default;
};

murivo::MessageTarget Recorder(std::vector<Message>& log) {
    return [&log](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        log.push_back({message, wParam, lParam});
        return std::intptr_t{1};
    };
}

murivo::NotifyIconData TrayRecord(murivo::MessageTarget target, const QIcon* icon) {
    murivo::NotifyIconData data;
    data.hWnd = std::move(target);
    data.uID = 132;
    data.uFlags = murivo::kNifMessage | murivo::kNifIcon | murivo::kNifTip;
    data.uCallbackMessage = murivo::kWmTrayIconNotify;
    data.hIcon = icon;
    data.szTip = CSystemTray::kTrayTip;
    return data;
}

TEST(QtNotifyIcon, ActivationsMapToTheMouseMessagesTheFrameKnows) {
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        std::uint32_t mouseMessage;
    } cases[] = {
        {QSystemTrayIcon::Context, 0x0205}, {QSystemTrayIcon::DoubleClick, 0x0203},
        {QSystemTrayIcon::Trigger, 0},      {QSystemTrayIcon::MiddleClick, 0},
        {QSystemTrayIcon::Unknown, 0},
    };
    const auto icon = murivo::LoadTrayIconImage();
    ASSERT_TRUE(icon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(murivo::QtNotifyIcon::MouseMessageFor(c.reason), c.mouseMessage);

        // The same through a real icon: delivered later from the event loop, with the id.
        std::vector<Message> log;
        murivo::QtNotifyIcon service;
        service.SetTrayHostProbe([] { return true; });
        service.Add(TrayRecord(Recorder(log), icon.get()));
        auto* tray = const_cast<QSystemTrayIcon*>(service.TrayIconFor(132));
        ASSERT_NE(tray, nullptr);
        Q_EMIT tray->activated(c.reason);
        EXPECT_TRUE(log.empty()) << "delivered inside the activation";
        QCoreApplication::processEvents();
        if (c.mouseMessage == 0) {
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log, (std::vector<Message>{{0x807B, 132, c.mouseMessage}}));
        }
    }
}

#ifndef _WIN32
// A Linux session without a tray host; Windows always has its notification area.
TEST(QtNotifyIcon, IconAddedBeforeAnyTrayHostIsShownWhenOneAppears) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    const auto icon = murivo::LoadTrayIconImage();
    ASSERT_TRUE(icon);
    bool hostThere = false;
    std::vector<Message> hidden;
    murivo::QtNotifyIcon service;
    service.SetTrayHostProbe([&] { return hostThere; });
    service.CreateHiddenWindow(Recorder(hidden));

    EXPECT_FALSE(service.Add(TrayRecord({}, icon.get())));
    // No Qt icon yet: Qt would settle on a protocol before the host has said which.
    EXPECT_EQ(service.TrayIconFor(132), nullptr);

    // Something that is not yet a host (a watcher without its host): still waiting.
    service.OnTrayHostAppeared("test");
    EXPECT_EQ(service.TrayIconFor(132), nullptr);
    EXPECT_EQ(hidden, (std::vector<Message>{{murivo::kWmTaskbarCreated, 0, 0}}));

    hostThere = true;
    service.OnTrayHostAppeared("test");
    const QSystemTrayIcon* tray = service.TrayIconFor(132);
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), QString::fromUtf8("윈도우 바탕화면 배경 변경"));
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_EQ(hidden.size(), 2u);
}
#endif

TEST(QtNotifyIcon, DeleteRemovesTheIconOnce) {
    const auto icon = murivo::LoadTrayIconImage();
    murivo::QtNotifyIcon service;
    service.SetTrayHostProbe([] { return true; });
    murivo::NotifyIconData data = TrayRecord({}, icon.get());
    EXPECT_FALSE(service.Delete(data)) << "nothing to delete yet";
    EXPECT_FALSE(service.Modify(data)) << "nothing to modify yet";
    service.Add(data);
    data.uFlags = 0;
    EXPECT_TRUE(service.Delete(data));
    EXPECT_EQ(service.TrayIconFor(132), nullptr);
    EXPECT_FALSE(service.Delete(data));
}

TEST(QtNotifyIcon, ModifyChangesOnlyTheFieldsItCarries) {
    const auto icon = murivo::LoadTrayIconImage();
    murivo::QtNotifyIcon service;
    service.SetTrayHostProbe([] { return true; });
    murivo::NotifyIconData data = TrayRecord({}, icon.get());
    service.Add(data);
    data.uFlags = murivo::kNifTip;
    data.szTip = u"다른 설명";
    data.hIcon = nullptr;
    service.Modify(data);
    const QSystemTrayIcon* tray = service.TrayIconFor(132);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QString::fromUtf8("다른 설명"));
    EXPECT_FALSE(tray->icon().isNull());
}

TEST(QtNotifyIcon, WorkAreaChangeReachesHiddenWindowsFromTheEventLoop) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    murivo::QtNotifyIcon service;
    std::vector<Message> first, second;
    service.CreateHiddenWindow(Recorder(first));
    const auto gone = service.CreateHiddenWindow(Recorder(second));
    service.DestroyHiddenWindow(gone);

    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_TRUE(first.empty()) << "broadcast inside the signal";
    QCoreApplication::processEvents();
    EXPECT_EQ(first, (std::vector<Message>{{murivo::kWmSettingChange, 47, 0}}));
    EXPECT_TRUE(second.empty()) << "a destroyed hidden window still received it";
}

#ifndef _WIN32
// A Linux session without a tray host; Windows always has its notification area.
TEST(QtNotifyIcon, WorkAreaChangeLeavesAFailedIconToTheTrayHost) {
    // The whole road: screen signal, hidden window, CSystemTray. An icon whose add failed is not
    // pushed at the service again: the service shows it when a tray host comes.
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto icon = murivo::LoadTrayIconImage();
    bool hostThere = false;
    murivo::QtNotifyIcon service;
    service.SetTrayHostProbe([&] { return hostThere; });
    CSystemTray tray(service);
    EXPECT_FALSE(tray.Create({}, icon.get())) << "no tray offscreen: the first add fails";
    hostThere = true;
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    QCoreApplication::processEvents();
    EXPECT_EQ(service.TrayIconFor(132), nullptr) << "the hidden icon was added again";
    EXPECT_TRUE(tray.IsIconHidden());
}
#endif

TEST(TrayIconImage, HoldsThe32PixelImageAndTheLargerSizes) {
    const auto icon = murivo::LoadTrayIconImage();
    ASSERT_TRUE(icon);
    const QList<QSize> sizes = icon->availableSizes();
    for (int size : {32, 48, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    const QImage image = icon->pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(opaque, 32 * 32 / 2) << "the drawing should cover most of the square";
    EXPECT_LT(opaque, 32 * 32) << "the corners should stay transparent";
}

} // namespace
