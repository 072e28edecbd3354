#include "settings/IntervalOptions.h"

#include "settings/IntervalTable.h"

void BuildIntervalOptions(std::vector<IntervalOption>& options) {
    for (const murivo::IntervalRow& row : murivo::IntervalRows())
        options.push_back({row.label, row.type});
}
