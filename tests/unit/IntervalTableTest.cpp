/*
 * Pins down the interval table by walking its rows and by looking types up, including numbers
 * outside it. Labels and types must both be unique, since either may be used to find a row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "settings/IntervalTable.h"

namespace {

using murivo::FindIntervalRow;
using murivo::IntervalRow;
using murivo::IntervalRows;

TEST(IntervalTable, EachTypeAndLabelOnceAndOnlyTypeElevenUnlisted) {
    std::set<int> types;
    std::set<std::string> labels;
    for (const IntervalRow& row : IntervalRows()) {
        // insert() reports false for a value already in the set, so a duplicate fails here.
        EXPECT_TRUE(types.insert(row.type).second) << row.type;
        EXPECT_TRUE(labels.insert(row.label).second) << row.label;
        EXPECT_EQ(row.listed, row.type != 11) << row.type;
        // Only "at program start" runs without a timer.
        EXPECT_EQ(row.periodMs == IntervalRow::kOnceAtStart, row.type == 10) << row.type;
    }
    // Together with the uniqueness check this means exactly twelve rows.
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(IntervalTable, TypeLookup) {
    const struct {
        int type;
        const char* label; // null: no row
    } cases[] = {
        {0, "10초"},   {9, "24시간"}, {10, "프로그램 시작시점"}, {11, "1초"},
        {12, nullptr}, {-1, nullptr}, {INT_MIN, nullptr},        {INT_MAX, nullptr},
    };
    for (const auto& c : cases) {
        const IntervalRow* row = FindIntervalRow(c.type);
        if (c.label == nullptr) {
            EXPECT_EQ(row, nullptr) << c.type;
            continue;
        }
        // Stops the test on null, because the next lines dereference row.
        ASSERT_NE(row, nullptr) << c.type;
        EXPECT_EQ(row->type, c.type);
        EXPECT_STREQ(row->label, c.label);
    }
}

} // namespace
