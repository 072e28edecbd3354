#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <vector>

#include "core/SystemTray.h"
#include "ui/QtNotifyIcon.h"
#include "ui/QtTrayMenu.h"
#include "ui/TrayIconImage.h"

namespace {

using Protocol = murivo::QtNotifyIcon::Protocol;

// A host menu whose first row follows `stopped`; counts reads and records the commands.
struct MenuOwner {
    bool stopped = false;
    int reads = 0;
    std::vector<std::uint32_t> commands;

    murivo::HostMenu Menu() {
        return {[this] {
                    ++reads;
                    return std::vector<TrayMenuItem>{
                        {stopped ? "중지해제" : "일시 정지", TrayMenuItem::kMfString, 32777},
                        {"", TrayMenuItem::kMfSeparator, 0},
                        {"A & B", TrayMenuItem::kMfString, 32781},
                        {"left out", 0x4, 1},
                    };
                },
                [this](std::uint32_t id) { commands.push_back(id); }};
    }
};

std::vector<std::string> Texts(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

murivo::NotifyIconData IconRecord(const QIcon* icon) {
    murivo::NotifyIconData data;
    data.uID = 132;
    data.uFlags = murivo::kNifIcon | murivo::kNifTip;
    data.hIcon = icon;
    data.szTip = CSystemTray::kTrayTip;
    return data;
}

class HostMenu : public ::testing::Test {
protected:
    void SetUp() override {
        image = murivo::LoadTrayIconImage();
        ASSERT_TRUE(image);
        service.SetTrayHostProbe([] { return true; });
    }
    void Use(Protocol protocol) {
        service.SetProtocolProbe([protocol] { return protocol; });
    }

    std::unique_ptr<QIcon> image;
    murivo::QtNotifyIcon service;
    MenuOwner owner;
};

TEST_F(HostMenu, StatusNotifierIconExportsTheRowsAsTheyAreWhenShown) {
    Use(Protocol::kStatusNotifierItem);
    service.SetHostMenu(132, owner.Menu());
    service.Add(IconRecord(image.get()));
    EXPECT_EQ(service.ProtocolOf(132), Protocol::kStatusNotifierItem);
    // In place as soon as the icon is there: hosts read the menu path when the item registers.
    const QMenu* menu = service.HostMenuFor(132);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(*menu), (std::vector<std::string>{"일시 정지", "-", "A && B"}));
    const QList<QAction*> actions = menu->actions();

    owner.stopped = true;
    const int reads = owner.reads;
    Q_EMIT const_cast<QMenu*>(menu)->aboutToShow();
    EXPECT_EQ(owner.reads, reads + 1);
    EXPECT_EQ(Texts(*menu).at(0), "중지해제");
    // The same items, relabelled: ids that a host holds stay good.
    EXPECT_EQ(menu->actions(), actions);

    owner.stopped = false;
    service.RefreshHostMenu(132);
    EXPECT_EQ(Texts(*menu).at(0), "일시 정지");

    actions.at(2)->trigger();
    EXPECT_TRUE(owner.commands.empty()) << "run inside the host's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.commands, std::vector<std::uint32_t>{32781});
}

TEST_F(HostMenu, XEmbedIconNeverGetsTheMenu) {
    Use(Protocol::kXEmbed);
    service.Add(IconRecord(image.get()));
    service.SetHostMenu(132, owner.Menu());
    service.RefreshHostMenu(132);
    EXPECT_EQ(service.ProtocolOf(132), Protocol::kXEmbed);
    ASSERT_NE(service.TrayIconFor(132), nullptr);
    EXPECT_EQ(service.HostMenuFor(132), nullptr);
    EXPECT_EQ(owner.reads, 0);
}

TEST_F(HostMenu, MenuGivenAfterTheIconAndTakenAwayAgain) {
    Use(Protocol::kStatusNotifierItem);
    service.Add(IconRecord(image.get()));
    EXPECT_EQ(service.HostMenuFor(132), nullptr);
    service.SetHostMenu(132, owner.Menu());
    const QMenu* menu = service.HostMenuFor(132);
    ASSERT_NE(menu, nullptr);
    QAction* pause = menu->actions().at(0);
    EXPECT_EQ(murivo::CommandIdOf(pause), 32777u);

    service.SetHostMenu(132, {});
    EXPECT_TRUE(menu->actions().isEmpty());
    service.RefreshHostMenu(132);
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(HostMenu, SingleClickStandsForTheDoubleClickOnlyWhereNoDoubleClickComes) {
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        std::uint32_t xembed;
        std::uint32_t sni;
    } cases[] = {
        {QSystemTrayIcon::Trigger, 0, 0x0203},
        {QSystemTrayIcon::DoubleClick, 0x0203, 0x0203},
        {QSystemTrayIcon::Context, 0x0205, 0x0205},
        {QSystemTrayIcon::MiddleClick, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(murivo::QtNotifyIcon::MouseMessageFor(c.reason, Protocol::kXEmbed), c.xembed);
        EXPECT_EQ(murivo::QtNotifyIcon::MouseMessageFor(c.reason, Protocol::kStatusNotifierItem),
                  c.sni);
    }
    // Through a real icon on each protocol.
    for (Protocol protocol : {Protocol::kXEmbed, Protocol::kStatusNotifierItem}) {
        murivo::QtNotifyIcon icons;
        icons.SetTrayHostProbe([] { return true; });
        icons.SetProtocolProbe([protocol] { return protocol; });
        std::vector<std::intptr_t> messages;
        murivo::NotifyIconData data = IconRecord(image.get());
        data.uFlags |= murivo::kNifMessage;
        data.uCallbackMessage = murivo::kWmTrayIconNotify;
        data.hWnd = [&messages](std::uint32_t, std::uintptr_t, std::intptr_t lParam) {
            messages.push_back(lParam);
            return std::intptr_t{1};
        };
        icons.Add(data);
        Q_EMIT const_cast<QSystemTrayIcon*>(icons.TrayIconFor(132))
            ->activated(QSystemTrayIcon::Trigger);
        QCoreApplication::processEvents();
        EXPECT_EQ(messages, protocol == Protocol::kXEmbed ? std::vector<std::intptr_t>{}
                                                          : std::vector<std::intptr_t>{0x0203});
    }
}

TEST(HostMenuThroughTheTray, TheTrayPassesItsMenuOnBeforeTheAddAndWithdrawsItAtTheEnd) {
    const auto image = murivo::LoadTrayIconImage();
    murivo::QtNotifyIcon service;
    service.SetTrayHostProbe([] { return true; });
    service.SetProtocolProbe([] { return Protocol::kStatusNotifierItem; });
    MenuOwner owner;
    {
        CSystemTray tray(service);
        tray.SetHostMenu(owner.Menu());
        tray.Create({}, image.get());
        const QMenu* menu = service.HostMenuFor(132);
        ASSERT_NE(menu, nullptr);
        owner.stopped = true;
        tray.RefreshHostMenu();
        EXPECT_EQ(Texts(*menu).at(0), "중지해제");
    }
    // The menu's receiver went with the tray: nothing reads the rows any more. (Offscreen the
    // add fails, so the icon itself stays with the service.)
    const QMenu* menu = service.HostMenuFor(132);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().isEmpty());
    const int reads = owner.reads;
    service.RefreshHostMenu(132);
    EXPECT_EQ(owner.reads, reads);
}

} // namespace
