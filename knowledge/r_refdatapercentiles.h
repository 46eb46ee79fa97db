// R_RefDataPercentiles: the percentile list of reference data in percentiles:
// each item's value is a percentile, its text the label of the line, and the
// SD table holds the SD score of each percentile, built once after loading.
// Invariant once built: at least one item, percentiles strictly increasing
// and strictly between 0 and 100, so every SD entry is defined and increasing.
#pragma once

#include <vector>

#include "r_list.h"
#include "r_number.h"

class R_RefDataPercentiles {
public:
    R_List& getList() { return list; }
    const R_List& getList() const { return list; }
    int getCount() const { return list.getCount(); }
    // SD score of percentile index; preconditions "index >= 0 && index <
    // list.getN()" and "sd_table".
    const R_Number& getSd(int index) const;
    // The SD table as one array, in list order (precondition "sd_table").
    const R_Number* sdTable() const;

    // Checks the percentiles and builds the SD table; false (nothing built)
    // when they are not strictly increasing inside (0, 100). Preconditions
    // "!sd_table" and "list.getN() > 0".
    bool buildSdTable();

private:
    R_List list;
    std::vector<R_Number> sd_table;
    bool built_ = false;
};
