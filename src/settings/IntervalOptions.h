#pragma once

#include <string>
#include <vector>

// One row of the interval table: the label the settings dialog shows and the interval type.
struct IntervalOption {
    std::string label; // UTF-8
    int type = 0;
};

// Appends the twelve rows in their fixed order ("1초" first, "프로그램 시작시점" last).
void BuildIntervalOptions(std::vector<IntervalOption>& options);
