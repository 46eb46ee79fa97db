// R_GraphRefLinesInPercentiles (see r_graphreflinesinpercentiles.h).
#include "r_graphreflinesinpercentiles.h"

#include "r_assert.h"
#include "r_probability.h"

double R_GraphRefLinesInPercentiles::getLineSD(int index) const {
    R_REQUIRE(index >= 0 && index < list.getCount(), "index >= 0 && index < list.getN()");
    R_REQUIRE(prepared_, "sd_table");
    // Entry index of the table belongs to list item index.
    return sd_table[static_cast<size_t>(index)];
}

// Repeated calls return true at once. Builds into a local table, so a failing item leaves sd_table
// empty and prepared_ false; for example percentile 50 becomes SD 0.
bool R_GraphRefLinesInPercentiles::prepare() {
    if (prepared_) return true;
    if (list.getCount() < 1) return false;
    std::vector<double> table;
    for (int i = 0; i < list.getCount(); ++i) {
        R_Number p = list.getValue(i);
        if (!p.isDefined() || p.get() <= 0.0 || p.get() >= 100.0) return false;
        R_Probability::percentileToSd(p);
        if (!p.isDefined()) return false;
        table.push_back(p.get());
    }
    sd_table = std::move(table);
    prepared_ = true;
    return true;
}
