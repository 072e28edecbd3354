#include "settings/IntervalOptions.h"

// Marks the labels for Qt's translation tools; the settings dialog shows them translated, the
// settings file keeps them as they are.
#define QT_TRANSLATE_NOOP(context, text) text

void BuildIntervalOptions(std::vector<IntervalOption>& options) {
    static const IntervalOption rows[] = {
        {QT_TRANSLATE_NOOP("IntervalOptions", "1초"), 11},
        {QT_TRANSLATE_NOOP("IntervalOptions", "10초"), 0},
        {QT_TRANSLATE_NOOP("IntervalOptions", "30초"), 1},
        {QT_TRANSLATE_NOOP("IntervalOptions", "1분"), 2},
        {QT_TRANSLATE_NOOP("IntervalOptions", "10분"), 3},
        {QT_TRANSLATE_NOOP("IntervalOptions", "20분"), 4},
        {QT_TRANSLATE_NOOP("IntervalOptions", "30분"), 5},
        {QT_TRANSLATE_NOOP("IntervalOptions", "1시간"), 6},
        {QT_TRANSLATE_NOOP("IntervalOptions", "6시간"), 7},
        {QT_TRANSLATE_NOOP("IntervalOptions", "12시간"), 8},
        {QT_TRANSLATE_NOOP("IntervalOptions", "24시간"), 9},
        {QT_TRANSLATE_NOOP("IntervalOptions", "프로그램 시작시점"), 10},
    };
    options.insert(options.end(), std::begin(rows), std::end(rows));
}
