#include "settings/IntervalTable.h"

#include <algorithm>
#include <iterator>

// Marks the labels for Qt's translation tools; the settings dialog shows them translated, the
// settings store matches them as they are.
#define QT_TRANSLATE_NOOP(context, text) text

namespace murivo {
namespace {

constexpr IntervalRow kRows[] = {
    {11, QT_TRANSLATE_NOOP("IntervalOptions", "1초"), 1'000, false}, // reached only by typing it
    {0, QT_TRANSLATE_NOOP("IntervalOptions", "10초"), 10'000, true},
    {1, QT_TRANSLATE_NOOP("IntervalOptions", "30초"), 30'000, true},
    {2, QT_TRANSLATE_NOOP("IntervalOptions", "1분"), 60'000, true},
    {3, QT_TRANSLATE_NOOP("IntervalOptions", "10분"), 600'000, true},
    {4, QT_TRANSLATE_NOOP("IntervalOptions", "20분"), 1'200'000, true},
    {5, QT_TRANSLATE_NOOP("IntervalOptions", "30분"), 1'800'000, true},
    {6, QT_TRANSLATE_NOOP("IntervalOptions", "1시간"), 3'600'000, true},
    {7, QT_TRANSLATE_NOOP("IntervalOptions", "6시간"), 21'600'000, true},
    {8, QT_TRANSLATE_NOOP("IntervalOptions", "12시간"), 43'200'000, true},
    {9, QT_TRANSLATE_NOOP("IntervalOptions", "24시간"), 86'400'000, true},
    {10, QT_TRANSLATE_NOOP("IntervalOptions", "프로그램 시작시점"), IntervalRow::kOnceAtStart,
     true},
};

} // namespace

std::span<const IntervalRow> IntervalRows() {
    return kRows;
}

const IntervalRow* FindIntervalRow(int type) {
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [type](const IntervalRow& r) { return r.type == type; });
    return row != std::end(kRows) ? row : nullptr;
}

} // namespace murivo
