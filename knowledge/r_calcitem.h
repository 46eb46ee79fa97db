// R_CalcItem: one x/y item of a calculated list value, one per measurement
// record of a proband: the x value of the record, the value proper (y) and the
// proband's age at the record. An item with any undefined cell counts as
// missing; making an item missing clears its y cell.
#pragma once

#include "r_number.h"

class R_CalcItem {
public:
    R_Number x;
    R_Number y;
    R_Number age;

    // All three cells defined.
    bool isComplete() const { return x.isDefined() && y.isDefined() && age.isDefined(); }
    // Makes the item missing (its y undefined); x and age stay.
    void clearY() { y.setUndefined(); }
    // Every cell undefined.
    void reset() {
        x.setUndefined();
        y.setUndefined();
        age.setUndefined();
    }
};
