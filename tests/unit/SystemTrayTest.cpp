#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeNotifyIcon.h"
#include "core/SystemTray.h"

using murivo::FakeNotifyIcon;

namespace {

using Op = FakeNotifyIcon::Op;
constexpr std::uint32_t kAddFlags = murivo::kNifMessage | murivo::kNifIcon | murivo::kNifTip;
constexpr std::uint32_t kSetDeskWallpaper = 20; // a setting change that is not the work area

struct Step {
    enum Kind { kCreate, kTaskbarCreated, kWorkAreaChanged, kOtherSettingChanged } kind;
    // The tray's answer to the add this step sends, if it sends one.
    bool addSucceeds = true;
};

struct SentRequest {
    Op op;
    std::uint32_t flags;
    bool operator==(const SentRequest&) const = default;
};

struct TrayCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<SentRequest> sent;
    bool hidden, removed;
    bool deletedOnDestruction;
};

void PrintTo(const TrayCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemTrayStateTable : public ::testing::TestWithParam<TrayCase> {};

TEST_P(SystemTrayStateTable, RequestsAndStateFollowTheEvents) {
    const TrayCase& c = GetParam();
    FakeNotifyIcon fake;
    int icon = 0;
    {
        CSystemTray tray(fake);
        for (const Step& step : c.steps) {
            fake.results.push_back(step.addSucceeds);
            switch (step.kind) {
            case Step::kCreate:
                tray.Create({}, &icon);
                break;
            case Step::kTaskbarCreated:
                fake.Broadcast(murivo::kWmTaskbarCreated);
                break;
            case Step::kWorkAreaChanged:
                fake.Broadcast(murivo::kWmSettingChange, murivo::kSpiSetWorkArea);
                break;
            case Step::kOtherSettingChanged:
                fake.Broadcast(murivo::kWmSettingChange, kSetDeskWallpaper);
                break;
            }
            fake.results.clear();
        }
        std::vector<SentRequest> sent;
        for (const auto& request : fake.requests)
            sent.push_back({request.op, request.data.uFlags});
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(tray.IsIconHidden(), c.hidden);
        EXPECT_EQ(tray.IsIconRemoved(), c.removed);
        fake.requests.clear();
    }
    if (c.deletedOnDestruction) {
        ASSERT_EQ(fake.requests.size(), 1u);
        EXPECT_EQ(fake.requests[0].op, Op::kDelete);
        EXPECT_EQ(fake.requests[0].data.uFlags, 0u);
        EXPECT_EQ(fake.requests[0].data.uID, 132u);
    } else {
        EXPECT_TRUE(fake.requests.empty());
    }
    EXPECT_TRUE(fake.windows.empty()) << "the hidden window outlived the tray";
}

const SentRequest kAdd{Op::kAdd, kAddFlags};

std::string CaseName(const ::testing::TestParamInfo<TrayCase>& tested) {
    return tested.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Events, SystemTrayStateTable,
    ::testing::Values(
        TrayCase{"NoCreateSendsNothing",
                 {{Step::kTaskbarCreated}, {Step::kWorkAreaChanged}},
                 {},
                 true,
                 true,
                 false},
        TrayCase{"CreateAdds", {{Step::kCreate}}, {kAdd}, false, false, true},
        TrayCase{
            "FailedCreateLeavesHiddenRemoved", {{Step::kCreate, false}}, {kAdd}, true, true, false},
        TrayCase{"TaskbarCreatedWhileShownAddsAgain",
                 {{Step::kCreate}, {Step::kTaskbarCreated}},
                 {kAdd, kAdd},
                 false,
                 false,
                 true},
        TrayCase{"FailedReAddHidesButKeepsRegistration",
                 {{Step::kCreate}, {Step::kTaskbarCreated, false}},
                 {kAdd, kAdd},
                 true,
                 false,
                 true},
        TrayCase{"TaskbarCreatedAfterFailedCreateSendsNothing",
                 {{Step::kCreate, false}, {Step::kTaskbarCreated}},
                 {kAdd},
                 true,
                 true,
                 false},
        TrayCase{"WorkAreaWhileShownAddsAgain",
                 {{Step::kCreate}, {Step::kWorkAreaChanged}},
                 {kAdd, kAdd},
                 false,
                 false,
                 true},
        TrayCase{"FailedWorkAreaReAddSilencesLaterTaskbarCreated",
                 {{Step::kCreate}, {Step::kWorkAreaChanged, false}, {Step::kTaskbarCreated}},
                 {kAdd, kAdd},
                 true,
                 false,
                 true},
        TrayCase{"WorkAreaAfterFailedCreateSendsNothing",
                 {{Step::kCreate, false}, {Step::kTaskbarCreated}, {Step::kWorkAreaChanged}},
                 {kAdd},
                 true,
                 true,
                 false},
        TrayCase{"TaskbarCreatedAfterAWorkAreaChangeOfAHiddenIconSendsNothing",
                 {{Step::kCreate, false}, {Step::kWorkAreaChanged}, {Step::kTaskbarCreated}},
                 {kAdd},
                 true,
                 true,
                 false},
        TrayCase{"ReAddAfterAFailedReAddIsStillRefused",
                 {{Step::kCreate}, {Step::kTaskbarCreated, false}, {Step::kWorkAreaChanged}},
                 {kAdd, kAdd},
                 true,
                 false,
                 true},
        TrayCase{"OtherSettingChangesSendNothing",
                 {{Step::kCreate}, {Step::kOtherSettingChanged}},
                 {kAdd},
                 false,
                 false,
                 true}),
    CaseName);

TEST(SystemTray, FirstAddCarriesTheIconsFieldsAndTheTarget) {
    FakeNotifyIcon fake;
    int icon = 0;
    std::vector<std::intptr_t> received;
    CSystemTray tray(fake);
    EXPECT_TRUE(tray.Create(
        [&](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            received.push_back(message);
            received.push_back(static_cast<std::intptr_t>(wParam));
            received.push_back(lParam);
            return std::intptr_t{1};
        },
        &icon));

    ASSERT_EQ(fake.requests.size(), 1u);
    const murivo::NotifyIconData& data = fake.requests[0].data;
    EXPECT_EQ(fake.requests[0].op, Op::kAdd);
    EXPECT_EQ(data.uID, 132u);
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 0x807Bu);
    EXPECT_EQ(data.hIcon, &icon);
    EXPECT_EQ(data.szTip, u"윈도우 바탕화면 배경 변경");
    EXPECT_EQ(data.szTip.size(), 14u);
    EXPECT_EQ(CSystemTray::MaxTipLength(), 128);

    // The record's window is the target: what the tray sends there reaches it unchanged.
    ASSERT_TRUE(data.hWnd);
    EXPECT_EQ(data.hWnd(0x807B, 132, 0x0205), 1);
    EXPECT_EQ(received, (std::vector<std::intptr_t>{0x807B, 132, 0x0205}));
}

TEST(SystemTray, WithoutTargetTheHiddenWindowTakesTheNotifications) {
    FakeNotifyIcon fake;
    CSystemTray tray(fake);
    tray.Create({}, nullptr);
    ASSERT_EQ(fake.requests.size(), 1u);
    const murivo::MessageTarget window = fake.requests[0].data.hWnd;
    ASSERT_TRUE(window);
    EXPECT_EQ(window(0x807B, 132, 0x0205), 0);
    EXPECT_EQ(fake.requests.size(), 1u) << "a mouse notification must not re-add the icon";
    // It is the hidden window: the broadcasts sent to it are handled.
    window(murivo::kWmTaskbarCreated, 0, 0);
    EXPECT_EQ(fake.Count(Op::kAdd), 2);
}

TEST(SystemTray, ReAddsKeepEveryFieldOfTheFirstAdd) {
    FakeNotifyIcon fake;
    int icon = 0;
    CSystemTray tray(fake);
    tray.Create([](std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t{0}; },
                &icon);
    fake.Broadcast(murivo::kWmTaskbarCreated);
    fake.Broadcast(murivo::kWmSettingChange, murivo::kSpiSetWorkArea);
    ASSERT_EQ(fake.requests.size(), 3u);
    for (const auto& request : fake.requests) {
        EXPECT_EQ(request.data.uID, 132u);
        EXPECT_EQ(request.data.uFlags, 7u);
        EXPECT_EQ(request.data.uCallbackMessage, 0x807Bu);
        EXPECT_EQ(request.data.hIcon, &icon);
        EXPECT_EQ(request.data.szTip, fake.requests[0].data.szTip);
        EXPECT_TRUE(request.data.hWnd);
    }
}

TEST(SystemTray, FailedDeleteIsNotRepeated) {
    FakeNotifyIcon fake;
    {
        CSystemTray tray(fake);
        tray.Create({}, nullptr);
        fake.results.push_back(false); // the delete
    }
    EXPECT_EQ(fake.Count(Op::kDelete), 1);
}

// The program's trays are built without a service: each makes the desktop's own when created.
TEST(SystemTray, ATrayWithoutAServiceMakesItsOwnWhenCreated) {
    FakeNotifyIcon* made = nullptr;
    int madeCount = 0;
    CSystemTray tray;
    tray.SetNotifyIconFactory([&] {
        ++madeCount;
        auto fake = std::make_unique<FakeNotifyIcon>();
        made = fake.get();
        return fake;
    });
    EXPECT_EQ(madeCount, 0) << "made before the tray needed it";
    EXPECT_TRUE(tray.Create({}, nullptr));
    ASSERT_EQ(madeCount, 1);
    EXPECT_EQ(made->Count(Op::kAdd), 1);
    EXPECT_EQ(made->windows.size(), 1u);
}

TEST(SystemTray, WithoutAnyServiceThereIsNoIcon) {
    CSystemTray tray;
    EXPECT_FALSE(tray.Create({}, nullptr));
    EXPECT_TRUE(tray.IsIconHidden());
    tray.OnSettingChange(murivo::kSpiSetWorkArea, nullptr); // nothing to re-add with
}

} // namespace
