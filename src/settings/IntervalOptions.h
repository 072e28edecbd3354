#pragma once

#include <string>
#include <vector>

// One row of the interval table (settings/IntervalTable.h): its label and its interval type.
struct IntervalOption {
    std::string label; // UTF-8
    int type = 0;
};

// Appends the twelve rows of murivo::IntervalRows() in their order ("1초" first).
void BuildIntervalOptions(std::vector<IntervalOption>& options);
