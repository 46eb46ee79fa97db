// R_RefDataPercentiles (see r_refdatapercentiles.h).
#include "r_refdatapercentiles.h"

#include "r_assert.h"
#include "r_probability.h"

const R_Number& R_RefDataPercentiles::getSd(int index) const {
    R_REQUIRE(index >= 0 && index < list.getCount(), "index >= 0 && index < list.getN()");
    R_REQUIRE(built_, "sd_table");
    return sd_table[static_cast<size_t>(index)];
}

const R_Number* R_RefDataPercentiles::sdTable() const {
    R_REQUIRE(built_, "sd_table");
    return sd_table.data();
}

// Fills a local vector and moves it into sd_table only after every item passed, so a false return
// leaves sd_table empty and built_ false. Starting previous at 0.0 makes the first item check the
// lower bound: 3, 50, 97 pass, while 50, 50 fails at the second item.
bool R_RefDataPercentiles::buildSdTable() {
    R_REQUIRE(!built_, "!sd_table");
    R_REQUIRE(list.getCount() > 0, "list.getN() > 0");
    std::vector<R_Number> table;
    double previous = 0.0;
    for (int i = 0; i < list.getCount(); ++i) {
        R_Number p = list.getValue(i);
        if (!p.isDefined() || p.get() <= previous || p.get() >= 100.0) return false;
        previous = p.get();
        // Converts p in place; the second isDefined check catches a conversion that gives no
        // value.
        R_Probability::percentileToSd(p);
        if (!p.isDefined()) return false;
        table.push_back(p);
    }
    sd_table = std::move(table);
    built_ = true;
    return true;
}
