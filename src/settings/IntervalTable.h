#pragma once

#include <cstdint>
#include <span>

namespace murivo {

// One interval type: the number the settings file stores, the label the settings dialog shows and
// the store matches, and how often the rotation changes the picture.
struct IntervalRow {
    // A period of no milliseconds: one change when the rotation starts, and no timer.
    static constexpr std::uint32_t kOnceAtStart = 0;

    int type = 0;
    const char* label = ""; // Korean, UTF-8; shown translated (context kIntervalLabelContext)
    std::uint32_t periodMs = kOnceAtStart;
    bool listed = true; // in the settings dialog's drop-down list
};

// The translation context of the labels (res/translations/murivo_en.ts).
inline constexpr const char* kIntervalLabelContext = "IntervalOptions";

// The twelve rows in their fixed order ("1초" first, "프로그램 시작시점" last). Each type and each
// label occurs once.
std::span<const IntervalRow> IntervalRows();

// The row of this type, or null for a type outside the table (every negative type included).
const IntervalRow* FindIntervalRow(int type);

} // namespace murivo
