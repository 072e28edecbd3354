#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/TrayMenu.h"
#include "text/TextTable.h"

// The rows' order and labels as the user sees them are held by the end-to-end tray menu tests
// (tests/e2e/tray_menu_common.py); these hold what the model itself promises.
namespace {

// Stopping the rotation changes the first row's label, from pause to resume, and nothing else.
TEST(TrayMenuModel, OnlyTheFirstRowFollowsTheRotationsState) {
    const std::vector<TrayMenuItem> running = murivo::BuildTrayMenu(false);
    const std::vector<TrayMenuItem> stopped = murivo::BuildTrayMenu(true);
    ASSERT_EQ(running.size(), stopped.size());
    ASSERT_FALSE(running.empty());
    EXPECT_EQ(running[0].text, murivo::SourceText(murivo::TextId::kTrayPause));
    EXPECT_EQ(stopped[0].text, murivo::SourceText(murivo::TextId::kTrayResume));
    EXPECT_EQ(running[0].cmdId, ID_TRAY_PAUSE);
    EXPECT_EQ(stopped[0].cmdId, ID_TRAY_PAUSE);
    EXPECT_EQ(std::vector<TrayMenuItem>(running.begin() + 1, running.end()),
              std::vector<TrayMenuItem>(stopped.begin() + 1, stopped.end()));
}

// Each of the frame's commands is offered exactly once, with a label; separators carry neither.
TEST(TrayMenuModel, EveryCommandOnceWithALabel) {
    std::multiset<std::uint32_t> ids;
    for (const TrayMenuItem& row : murivo::BuildTrayMenu(false)) {
        if (row.flags == TrayMenuItem::kMfSeparator) {
            EXPECT_EQ(row.cmdId, 0u);
            EXPECT_TRUE(row.text.empty());
            continue;
        }
        EXPECT_FALSE(row.text.empty()) << row.cmdId;
        ids.insert(row.cmdId);
    }
    EXPECT_EQ(ids, (std::multiset<std::uint32_t>{ID_TRAY_PAUSE, ID_TRAY_SETTINGS, ID_TRAY_NEXT,
                                                 ID_TRAY_PREV, ID_TRAY_NAVIGATE, ID_TRAY_UPDATE,
                                                 ID_APP_EXIT}));
}

} // namespace
