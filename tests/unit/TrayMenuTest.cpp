/*
 * Checks the whole tray menu, row by row, for both states of the rotation.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/TrayMenu.h"

namespace {

TEST(TrayMenuModel, NineRowsInOrderWithTheLabelOfTheRotationsState) {
    constexpr auto item = TrayMenuItem::kMfString;
    constexpr auto separator = TrayMenuItem::kMfSeparator;
    // Only the first row depends on the state; these eight must be the same in both.
    const std::vector<TrayMenuItem> rest = {
        {"윈도우 바탕화면 배경 설정", item, 32775},
        {"", separator, 0},
        {"다음 배경으로", item, 32781},
        {"이전 배경으로", item, 32780},
        {"윈도우 바탕화면 빠른 탐색", item, 32783},
        {"", separator, 0},
        {"프로그램 업데이트 확인", item, 32776},
        {"종료", item, 57665},
    };
    for (const auto& [stopped, first] :
         {std::pair{false, "일시 정지"}, std::pair{true, "중지해제"}}) {
        SCOPED_TRACE(stopped);
        // The comparison covers text, kind, command number and order, so a row added to the menu
        // has to be added here too.
        std::vector<TrayMenuItem> expected = {{first, item, 32777}};
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(murivo::BuildTrayMenu(stopped), expected);
    }
}

} // namespace
