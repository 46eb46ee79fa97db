// R_Probability: the standard normal distribution and the conversions between
// SD scores and percentiles, with their display texts. Stateless; computed by
// its own series and bisection and cut off at +-6 SD, so results do not depend
// on the platform's maths library. Undefined numbers stay undefined.
#pragma once

#include <string>

#include "r_number.h"

class R_Probability {
public:
    // Phi(x): 0 below -6, 1 above 6, otherwise the series of the error function.
    static double normalCDF(double x);
    // The x in [-6, 6] with Phi(x) = p, by bisection (at most 30 halvings).
    static double inverseNormalCDF(double p);

    // In place: an SD score becomes its percentile (0 < p < 100), otherwise undefined.
    static void sdToPercentile(R_Number& number);
    // In place: a percentile strictly between 0 and 100 becomes its SD score,
    // otherwise undefined.
    static void percentileToSd(R_Number& number);

    // Display text of a percentile: "" when undefined or outside (0, 100),
    // "<0.1", ">99.9", whole numbers (multiples of 5 between 25 and 75) in the
    // middle range, one decimal in the tails.
    static std::string formatPercentile(const R_Number& number);
    // Display text of an SD score: "" when undefined, ">6.0" and "<-6.0" for
    // every score beyond +-6, else two decimals rounded half away from zero.
    static std::string formatSd(const R_Number& number);

    // Defined and -6 <= value <= 6.
    static bool isWithin6Sd(const R_Number& number);

    static constexpr double kLimit = 6.0;
};
