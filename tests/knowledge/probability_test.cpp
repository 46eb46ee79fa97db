// The normal distribution and the SD-score / percentile conversions with their
// display texts, checked against the C++ library's erfc and exact tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "r_linearregression.h"
#include "r_probability.h"

namespace {
// Phi(x) = 0.5 erfc(-x / sqrt 2) is the standard normal CDF built from the C++ library, used here
// as the yardstick.
double referencePhi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
}  // namespace

// Scans x from -6 to 6 in steps of 0.01, 1201 points in all, and records the largest gap and where
// it occurs.
TEST(Probability, NormalCdfMatchesErfcOnTheWholeRange) {
    double worst = 0.0, at = 0.0;
    for (int i = -600; i <= 600; ++i) {
        double x = i / 100.0;
        double d = std::fabs(R_Probability::normalCDF(x) - referencePhi(x));
        if (d > worst) worst = d, at = x;
    }
    EXPECT_LT(worst, 2e-10) << "largest difference " << worst << " at x = " << at;
}

// Beyond ±6 the CDF is clamped to exactly 0 or 1, while at 6 itself it is still computed. Since 1
// - Phi(6) is about 9.9e-10, the value there lies strictly between 0.999999998 and 1.
TEST(Probability, NormalCdfIsCutOffBeyondSixSd) {
    EXPECT_EQ(R_Probability::normalCDF(0.0), 0.5);
    EXPECT_EQ(R_Probability::normalCDF(-6.0001), 0.0);
    EXPECT_EQ(R_Probability::normalCDF(6.0001), 1.0);
    double at6 = R_Probability::normalCDF(6.0);
    EXPECT_LT(at6, 1.0);
    EXPECT_GT(at6, 0.999999998);
}

// The bisection stops when Phi matches p within 1e-10 absolute, so x is exact
// to 1e-7 over the percentiles 0.1 to 99.9; in the far tails Phi(x) is what
// matches.
TEST(Probability, InverseNormalCdfInvertsWithin1e7) {
    double worst = 0.0, at = 0.0, worstTail = 0.0;
    for (int i = -590; i <= 590; ++i) {
        double x = i / 100.0;
        double p = referencePhi(x);
        double inverse = R_Probability::inverseNormalCDF(p);
        double d = std::fabs(inverse - x);
        // Up to |x| = 3.1 the inverse is checked in x itself. Beyond that, the curve is so flat
        // that only Phi(inverse) is compared with p.
        if (std::fabs(x) <= 3.1 && d > worst) worst = d, at = x;
        if (std::fabs(x) > 3.1) worstTail = std::max(worstTail, std::fabs(referencePhi(inverse) - p));
    }
    EXPECT_LT(worst, 1e-7) << "largest difference " << worst << " at x = " << at;
    EXPECT_LT(worstTail, 1e-9);
    // A p within 1e-10 below Phi(6) returns exactly 6. p = 1e-12, which lies below Phi(-6), comes
    // back as -6.
    EXPECT_EQ(R_Probability::inverseNormalCDF(R_Probability::normalCDF(6.0) - 5e-11), 6.0);
    EXPECT_EQ(R_Probability::inverseNormalCDF(1e-12), -6.0);
}

// Both conversions work in place on an R_Number. Scores beyond ±6 and the percentiles 0 and 100
// become undefined, and undefined input stays undefined. 1.880794 and 97 map onto each other
// within 1e-5.
TEST(Probability, ConversionsPropagateUndefinedAndCutOutOfRange) {
    struct Case {
        const char* id;
        bool toPercentile;
        R_Number in;
        bool defined;
        double expected;
    } cases[] = {
        {"sd 0", true, R_Number(0.0), true, 50.0},
        {"sd 7", true, R_Number(7.0), false, 0},
        {"sd -7", true, R_Number(-7.0), false, 0},
        {"sd undefined", true, R_Number(), false, 0},
        {"sd 1.881", true, R_Number(1.880794), true, 97.0},
        {"percentile 50", false, R_Number(50.0), true, 0.0},
        {"percentile 97", false, R_Number(97.0), true, 1.880794},
        {"percentile 0", false, R_Number(0.0), false, 0},
        {"percentile 100", false, R_Number(100.0), false, 0},
        {"percentile undefined", false, R_Number(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Number n = c.in;
        if (c.toPercentile)
            R_Probability::sdToPercentile(n);
        else
            R_Probability::percentileToSd(n);
        ASSERT_EQ(n.isDefined(), c.defined);
        if (c.defined) {
            EXPECT_NEAR(n.get(), c.expected, 1e-5);
        }
    }
    // This check uses EXPECT_EQ rather than a tolerance.
    R_Number half(50.0);
    R_Probability::percentileToSd(half);
    EXPECT_EQ(half.get(), 0.0);  // the first midpoint, exactly
}

// Below 0.1 prints as <0.1 and above 99.9 as >99.9. From 0.1 to under 10, one decimal is kept, so
// 9.96 shows as 10.0. From 10 to 90, whole numbers are shown, but 27.5 gives 30 while 77.6 gives
// 78, so the rounding step depends on the range. Just above 90 one decimal returns. Zero,
// negatives, 100 and undefined all give an empty text.
TEST(Probability, FormatPercentileTable) {
    struct Case {
        const char* id;
        R_Number value;
        const char* text;
    } cases[] = {
        {"undefined", R_Number(), ""},    {"zero", R_Number(0.0), ""},
        {"negative", R_Number(-1.0), ""}, {"0.05", R_Number(0.05), "<0.1"},
        {"0.1", R_Number(0.1), "0.1"},    {"3.04", R_Number(3.04), "3.0"},
        {"9.96", R_Number(9.96), "10.0"}, {"10", R_Number(10.0), "10"},
        {"24.6", R_Number(24.6), "25"},   {"27.5", R_Number(27.5), "30"},
        {"75.4", R_Number(75.4), "75"},   {"77.6", R_Number(77.6), "78"},
        {"90", R_Number(90.0), "90"},     {"90.04", R_Number(90.04), "90.0"},
        {"99.9", R_Number(99.9), "99.9"}, {"99.95", R_Number(99.95), ">99.9"},
        {"100", R_Number(100.0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(R_Probability::formatPercentile(c.value), c.text);
    }
}

// Two decimals are kept, with halves rounded away from zero, so 0.125 gives 0.13. A result that
// would read -0.00 prints as 0.00. Anything beyond ±6 prints as >6.0 or <-6.0, while ±6 itself is
// shown in full.
TEST(Probability, FormatSdTable) {
    struct Case {
        const char* id;
        R_Number value;
        const char* text;
    } cases[] = {
        {"undefined", R_Number(), ""},         {"0.125", R_Number(0.125), "0.13"},
        {"-0.125", R_Number(-0.125), "-0.13"}, {"-0.001 prints no minus zero", R_Number(-0.001), "0.00"},
        {"-0.004", R_Number(-0.004), "0.00"},  {"-0.005", R_Number(-0.005), "-0.01"},
        {"0", R_Number(0.0), "0.00"},          {"6", R_Number(6.0), "6.00"},
        {"-6", R_Number(-6.0), "-6.00"},       {"6.5", R_Number(6.5), ">6.0"},
        {"-7", R_Number(-7.0), "<-6.0"},       {"12", R_Number(12.0), ">6.0"},
        {"12.5", R_Number(12.5), ">6.0"},      {"-12.5", R_Number(-12.5), "<-6.0"},
        {"-40", R_Number(-40.0), "<-6.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(R_Probability::formatSd(c.value), c.text);
    }
}

// Both ends count as inside; 6.01 and an undefined number do not.
TEST(Probability, IsWithin6SdIncludesTheEnds) {
    EXPECT_TRUE(R_Probability::isWithin6Sd(R_Number(-6.0)));
    EXPECT_TRUE(R_Probability::isWithin6Sd(R_Number(6.0)));
    EXPECT_FALSE(R_Probability::isWithin6Sd(R_Number(6.01)));
    EXPECT_FALSE(R_Probability::isWithin6Sd(R_Number()));
}

// The constructor takes two abscissae and then the point, and value takes the two ordinates. At
// 15, halfway between 10 and 20, ordinates 1 and 3 give 2. At 30, two spans past 10, the line
// gives 1 + 2 × 2 = 5. Equal abscissae stop the process.
TEST(LinearRegression, InterpolatesAndExtrapolatesOnTheLine) {
    R_LinearRegression mid(10.0, 20.0, 15.0);
    EXPECT_DOUBLE_EQ(mid.value(1.0, 3.0), 2.0);
    R_LinearRegression beyond(10.0, 20.0, 30.0);
    EXPECT_DOUBLE_EQ(beyond.value(1.0, 3.0), 5.0);
    EXPECT_DEATH(R_LinearRegression(1.0, 1.0, 2.0), "x0 != x1");
}
