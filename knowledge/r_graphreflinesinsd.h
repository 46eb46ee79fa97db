// R_GraphRefLinesInSD: reference lines given directly as SD positions; each
// list item's value is the position and its text the label.
#pragma once

#include "r_graphreflinesformat.h"
#include "r_list.h"

class R_GraphRefLinesInSD : public R_GraphRefLinesFormat {
public:
    int getLineCount() const override { return list.getCount(); }
    double getLineSD(int index) const override;
    const char* getLineLabel(int index) const override { return list.getText(index).c_str(); }

    // At least one line, every position defined and within -6 to +6.
    bool isValid() const;

    R_List& getList() { return list; }
    const R_List& getList() const { return list; }

private:
    R_List list;
};
