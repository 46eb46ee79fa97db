// R_GraphRefLinesInPercentiles: reference lines given as percentiles; each
// list item's value is the percentile and its text the label. prepare()
// converts the percentiles to SD positions once, after loading.
#pragma once

#include <vector>

#include "r_graphreflinesformat.h"
#include "r_list.h"

class R_GraphRefLinesInPercentiles : public R_GraphRefLinesFormat {
public:
    int getLineCount() const override { return list.getCount(); }
    // Preconditions "index >= 0 && index < list.getN()" and "sd_table".
    double getLineSD(int index) const override;
    const char* getLineLabel(int index) const override { return list.getText(index).c_str(); }

    // True when the SD table exists or has just been built; false (nothing
    // built) for an empty list or a percentile outside (0, 100).
    bool prepare();

    R_List& getList() { return list; }
    const R_List& getList() const { return list; }

private:
    R_List list;
    std::vector<double> sd_table;
    bool prepared_ = false;
};
