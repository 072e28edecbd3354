#include "settings/IntervalOptions.h"

void BuildIntervalOptions(std::vector<IntervalOption>& options) {
    static const IntervalOption rows[] = {
        {"1초", 11},  {"10초", 0},   {"30초", 1},   {"1분", 2},
        {"10분", 3},  {"20분", 4},   {"30분", 5},   {"1시간", 6},
        {"6시간", 7}, {"12시간", 8}, {"24시간", 9}, {"프로그램 시작시점", 10},
    };
    options.insert(options.end(), std::begin(rows), std::end(rows));
}
