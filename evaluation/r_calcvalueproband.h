// R_CalcValueProband: the raw value of a knowledge-base variable for one
// proband: a scalar for an anamnestic variable (recorded once), or a list with
// one item per measurement record for a followed variable, each item holding
// the record's x (the variable's x/y reference), the value (y) and the age.
// Calculated variables are evaluated through their equations.
#pragma once

#include "r_number.h"

class R_CalcValue;
class R_File;
class R_Proband;

class R_CalcValueProband {
public:
    // Fills value with the raw value of variable varIndex. A proband of unknown
    // sex gives an undefined value. False (value cleared) when depth exceeds
    // the nesting limit, the variable is of a kind that has no value, its x/y
    // reference is incomplete, or a nested equation fails; missing data gives
    // undefined values, never a failure. The value ends normalised.
    static bool evaluate(R_CalcValue& value, const R_File& file, const R_Proband& proband,
                         const R_Number& age, int varIndex, int depth);
};
