// R_GraphRefLinesInSD (see r_graphreflinesinsd.h).
#include "r_graphreflinesinsd.h"

#include "r_probability.h"

double R_GraphRefLinesInSD::getLineSD(int index) const {
    R_Number v = list.getValue(index);
    // An undefined position is drawn at SD 0.
    return v.isDefined() ? v.get() : 0.0;
}

// An empty list is invalid, as is any undefined position or one beyond 6 SD on either side.
bool R_GraphRefLinesInSD::isValid() const {
    if (list.getCount() < 1) return false;
    for (int i = 0; i < list.getCount(); ++i)
        if (!R_Probability::isWithin6Sd(list.getValue(i))) return false;
    return true;
}
