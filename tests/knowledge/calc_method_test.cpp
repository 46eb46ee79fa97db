// Calculation methods on list and scalar values: record selection, windows,
// thresholds, reductions and the method table. The reference-based methods
// (SD, P, VAL_BY_P) are checked against a knowledge base elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc_test_util.h"
#include "r_calcvalue.h"
#include "r_calcvaluemethod.h"

using calc_test::describe;
using calc_test::list;
using calc_test::scalar;

namespace {

// Four visits; the second lacks its value. x differs from the age so that
// X-based and age-based methods can be told apart.
R_CalcValue visits() {
    // Rows are x, y, age. The defined y values 8, 12 and 15 sit at indexes 0, 2 and 3, with x 50,
    // 70, 80 and ages 1, 3, 4; index 1 stays a missing item.
    return list({{50.0, 8.0, 1.0}, {60.0, {}, 2.0}, {70.0, 12.0, 3.0}, {80.0, 15.0, 4.0}});
}
// Four visits whose last two lack the value.
R_CalcValue tailMissing() {
    // Only indexes 0 and 1 are defined, so the last two visits are missing items.
    return list({{50.0, 8.0, 1.0}, {60.0, 12.0, 2.0}, {70.0, {}, 3.0}, {80.0, {}, 4.0}});
}

// v is taken by value, so each call works on a fresh copy. The default visit of -1 gives no
// current record, and methods that need one yield "?". The methods of the definition run left to
// right on v.
std::string applied(R_CalcValue v, const char* definition, int visit = -1) {
    R_CalcValueMethod::Context context;
    context.visit = visit;
    R_CalcValueMethod::apply(v, definition, context);
    return describe(v);
}

}  // namespace

// Relative methods use the visit index. PREV at visit 2 finds index 0, skipping the missing index
// 1, and at visit 3 it finds index 2; NEXT at visit 0 finds index 2. NOW at the missing visit 1,
// at a visit past the end or with no visit gives "?". X_WINDOW[10] at visit 2 (x 70) keeps x 70
// and 80, so a distance equal to the argument is kept, while 9.99 drops 80; a missing or negative
// argument gives "?".
TEST(CalcValueMethod, SelectsAndReducesListsAsTabled) {
    // Thresholds compare y unless they are prefixed AGE_ or X_. ABOVE is strict and ABOVEOR
    // inclusive, so ABOVE[8] drops 8 and ABOVEOR[8] keeps it. When nothing passes, or the argument
    // is missing or not a number, the result is "?". FIRST_DEFINED and LAST_DEFINED count defined
    // items, truncating 2.9 to 2, while FIRST_VISIT and LAST_VISIT count visits: LAST_VISIT[3]
    // takes indexes 1 to 3, and index 1 is missing.
    struct Case {
        const char* definition;
        int visit;
        const char* want;
    } cases[] = {
        {"N", -1, "3"},
        {"PREV", 0, "?"},
        {"PREV", 1, "[8,?,?,?]"},
        {"PREV", 2, "[8,?,?,?]"},
        {"PREV", 3, "[?,?,12,?]"},
        {"PREV", 4, "?"},
        {"PREV", -1, "?"},
        {"NEXT", 0, "[?,?,12,?]"},
        {"NEXT", 2, "[?,?,?,15]"},
        {"NEXT", 3, "?"},
        {"NEXT", -1, "?"},
        {"NOW", 2, "[?,?,12,?]"},
        {"NOW", 1, "?"},
        {"NOW", 4, "?"},
        {"NOW", -1, "?"},
        {"X_WINDOW[10]", 2, "[?,?,12,15]"},
        {"X_WINDOW[9.99]", 2, "[?,?,12,?]"},
        {"X_WINDOW[20]", 0, "[8,?,12,?]"},
        {"X_WINDOW", 2, "?"},
        {"X_WINDOW[10]", 1, "?"},
        {"X_WINDOW[10]", -1, "?"},
        {"X_WINDOW[-1]", 2, "?"},
        {"AGE_WINDOW[2]", 0, "[8,?,12,?]"},
        {"AGE_WINDOW[0]", 3, "[?,?,?,15]"},
        {"DEFINED", -1, "[1,0,1,1]"},
        {"NOW DEFINED", 2, "[?,?,1,?]"},
        {"ABOVE[8]", -1, "[?,?,12,15]"},
        {"ABOVEOR[8]", -1, "[8,?,12,15]"},
        {"BELOW[12]", -1, "[8,?,?,?]"},
        {"BELOWOR[12]", -1, "[8,?,12,?]"},
        {"ABOVE[100]", -1, "?"},
        {"ABOVE", -1, "?"},
        {"ABOVE[x]", -1, "?"},
        {"AGE_ABOVE[2]", -1, "[?,?,12,15]"},
        {"AGE_BELOW[3]", -1, "[8,?,?,?]"},
        {"AGE_ABOVEOR[3]", -1, "[?,?,12,15]"},
        {"AGE_BELOWOR[3]", -1, "[8,?,12,?]"},
        {"X_ABOVE[70]", -1, "[?,?,?,15]"},
        {"X_BELOW[70]", -1, "[8,?,?,?]"},
        {"X_ABOVEOR[70]", -1, "[?,?,12,15]"},
        {"X_BELOWOR[70]", -1, "[8,?,12,?]"},
        {"MAX", -1, "[8,?,12,15]"},
        {"MIN[3]", -1, "[8,?,12,15]"},
        {"FIRST_DEFINED", -1, "[8,?,?,?]"},
        {"FIRST_DEFINED[2]", -1, "[8,?,12,?]"},
        {"FIRST_DEFINED[2.9]", -1, "[8,?,12,?]"},
        {"FIRST_DEFINED[-5]", -1, "?"},
        {"LAST_DEFINED", -1, "[?,?,?,15]"},
        {"LAST_DEFINED[2]", -1, "[?,?,12,15]"},
        {"LAST_DEFINED[0]", -1, "?"},
        {"LAST_DEFINED[1E99]", -1, "[8,?,12,15]"},
        {"FIRST_VISIT[2]", -1, "[8,?,?,?]"},
        {"FIRST_VISIT[1E99]", -1, "[8,?,12,15]"},
        {"LAST_VISIT", -1, "[?,?,?,15]"},
        {"LAST_VISIT[2]", -1, "[?,?,12,15]"},
        {"LAST_VISIT[3]", -1, "[?,?,12,15]"},
        {"LAST_VISIT[-1E99]", -1, "?"},
        {"AVG", -1, "11.6667"},
        {"NOW AVG", 0, "8"},
        {"STDEV", -1, "3.51188"},
        {"NOW STDEV", 0, "?"},
        {"NOW SLOPE", 0, "?"},
        {"AGE", -1, "[1,?,3,4]"},
        {"X", -1, "[50,?,70,80]"},
        {"IS_POINT", -1, "0"},
        {"NOW IS_POINT", 3, "1"},
        {"IS_LAST_VISIT", -1, "1"},
        {"Y", -1, "?"},
        {"SD", -1, "?"},
        {"P", -1, "?"},
        {"VAL_BY_P[50]", -1, "?"},
        // Order matters within a definition.
        {"LAST_DEFINED N", -1, "1"},
        {"ABOVE[10] FIRST_DEFINED", -1, "[?,?,12,?]"},
        {"FIRST_DEFINED ABOVE[10]", -1, "?"},
    };
    // Worked reductions: AVG is (8+12+15)/3 = 11.6667. STDEV divides by n-1: the squared
    // deviations 13.444, 0.111 and 11.111 sum to 24.667, /2 = 12.333, root 3.51188. A single item
    // gives "?" for STDEV and SLOPE. Order matters: ABOVE[10] then FIRST_DEFINED keeps 12, but
    // FIRST_DEFINED first keeps 8, which ABOVE[10] then removes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.definition << " at " << c.visit);
        EXPECT_EQ(applied(visits(), c.definition, c.visit), c.want);
    }
}

// LAST_DEFINED[2] keeps the two latest defined items, indexes 0 and 1, but LAST_VISIT[2] keeps the
// last two visits, both missing, so nothing defined remains. IS_LAST_VISIT is 0 because the last
// visit lacks its value, and NEXT from visit 1 finds no later defined item.
TEST(CalcValueMethod, LastVisitDiffersFromLastDefinedWhenTheLatestValuesAreMissing) {
    EXPECT_EQ(applied(tailMissing(), "LAST_DEFINED[2]"), "[8,12,?,?]");
    EXPECT_EQ(applied(tailMissing(), "LAST_VISIT[2]"), "?");
    EXPECT_EQ(applied(tailMissing(), "FIRST_VISIT[2]"), "[8,12,?,?]");
    EXPECT_EQ(applied(tailMissing(), "IS_LAST_VISIT"), "0");
    EXPECT_EQ(applied(tailMissing(), "NEXT", 1), "?");
    EXPECT_EQ(applied(tailMissing(), "DEFINED"), "[1,1,0,0]");
}

TEST(CalcValueMethod, SlopeIsTheLeastSquaresSlopeOfYOnX) {
    // Complete points (50, 8), (70, 12), (80, 15).
    double sx = 200, sy = 35, sxy = 50 * 8 + 70 * 12 + 80 * 15, sxx = 2500 + 4900 + 6400, n = 3;
    // Worked numbers: sx = 200, sy = 35, sxy = 2440, sxx = 14800, so the slope is (2440 - 7000/3)
    // / (14800 - 40000/3) = 106.667 / 1466.667, about 0.0727; the missing visit takes no part.
    double want = (sxy - sx * sy / n) / (sxx - sx * sx / n);
    R_CalcValue v = visits();
    // kSlope is applied directly, without Parse, with an undefined argument and an empty last
    // argument, and it must leave a scalar.
    R_CalcValueMethod::applyMethod(v, R_CalcValueMethod::kSlope, R_Number(), {});
    ASSERT_TRUE(v.isScalar());
    EXPECT_NEAR(v.getScalar().get(), want, 1e-12);
}

TEST(CalcValueMethod, SlopeWithAllXEqualIsUndefined) {
    R_CalcValue v = list({{0.1, 1.0, 1.0}, {0.1, 2.0, 2.0}, {0.1, 4.0, 3.0}});
    // With every x equal, the denominator sxx - sx*sx/n is zero, so no slope exists.
    EXPECT_EQ(applied(v, "SLOPE"), "?");
}

TEST(CalcValueMethod, StdevOfEqualValuesIsZeroNotUndefined) {
    R_CalcValue v = list({{1.0, 0.1, 1.0}, {2.0, 0.1, 2.0}, {3.0, 0.1, 3.0}});
    EXPECT_EQ(applied(v, "STDEV"), "0");
}

// Each case applies to the scalar 5 at visit 0. Value thresholds keep 5 or make it undefined
// (ABOVE[5] fails, ABOVEOR[5] keeps it), count selections keep it, and DEFINED gives 1. Every
// age-, x-, visit- or list-based method gives "?". N is "?" here, though an undefined value counts
// 0.
TEST(CalcValueMethod, ActsOnScalarsAsTabled) {
    struct Case {
        const char* definition;
        const char* want;
    } cases[] = {
        {"DEFINED", "1"},     {"ABOVE[4]", "5"},      {"ABOVE[5]", "?"},
        {"ABOVEOR[5]", "5"},  {"BELOW[5]", "?"},      {"BELOWOR[5]", "5"},
        {"BELOW[6]", "5"},    {"AGE_ABOVE[1]", "?"},  {"X_BELOW[9]", "?"},
        {"N", "?"},           {"FIRST_DEFINED", "5"}, {"LAST_DEFINED[3]", "5"},
        {"IS_POINT", "0"},    {"IS_LAST_VISIT", "0"}, {"MAX", "?"},
        {"MIN", "?"},         {"AVG", "?"},           {"STDEV", "?"},
        {"SLOPE", "?"},       {"PREV", "?"},          {"NOW", "?"},
        {"X_WINDOW[1]", "?"}, {"AGE", "?"},           {"X", "?"},
        {"FIRST_VISIT", "?"}, {"LAST_VISIT", "?"},    {"Y", "?"},
        {"SD", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(applied(scalar(5), c.definition, 0), c.want);
    }
}

// A count of nothing is 0: an undefined value (also a list whose items are all
// missing, which normalisation makes undefined) counts 0 items, as DEFINED
// gives 0. Every other method leaves an undefined value undefined.
TEST(CalcValueMethod, CountsAnUndefinedValueAsZero) {
    R_CalcValue allMissing = list({{1.0, {}, 1.0}, {2.0, {}, 2.0}});
    EXPECT_EQ(applied(allMissing, "N"), "0");
    EXPECT_EQ(applied(R_CalcValue(), "N"), "0");
    EXPECT_EQ(applied(R_CalcValue(), "DEFINED"), "0");
    EXPECT_EQ(applied(R_CalcValue(), "IS_POINT"), "?");
    EXPECT_EQ(applied(R_CalcValue(), "ABOVE[1]"), "?");
    EXPECT_EQ(applied(R_CalcValue(), "LAST_DEFINED"), "?");
}

// Parse returns the method code, 99 for an unknown word; relative is true only for PREV, NEXT,
// NOW, X_WINDOW and AGE_WINDOW. A bracket argument is read even without its closing bracket
// ("AGE_ABOVE[2.5") or without a known name ("[2]"). A non-number gives an undefined argument.
// Names match only in upper case, so "sd" is 99.
TEST(CalcValueMethod, ParsesNamesArgumentsAndTheRecordFlag) {
    struct Case {
        const char* word;
        int code;
        bool relative;
        const char* argument;  // R_Number::format of the argument
    } cases[] = {
        {"P", 0, false, "?"},
        {"SD", 1, false, "?"},
        {"N", 2, false, "?"},
        {"PREV", 3, true, "?"},
        {"NEXT", 4, true, "?"},
        {"NOW", 5, true, "?"},
        {"X_WINDOW[0.5]", 6, true, "0.5"},
        {"AGE_WINDOW[1]", 7, true, "1"},
        {"SLOPE", 8, false, "?"},
        {"DEFINED", 9, false, "?"},
        {"ABOVE[-2]", 10, false, "-2"},
        {"BELOW[2]", 11, false, "2"},
        {"AGE_ABOVE[2.5", 12, false, "2.5"},
        {"AGE_BELOW", 13, false, "?"},
        {"X_ABOVE", 14, false, "?"},
        {"X_BELOW", 15, false, "?"},
        {"MAX[3]", 16, false, "3"},
        {"MIN", 17, false, "?"},
        {"FIRST_DEFINED", 18, false, "?"},
        {"LAST_DEFINED[2]", 19, false, "2"},
        {"FIRST_VISIT", 25, false, "?"},
        {"LAST_VISIT", 26, false, "?"},
        {"AVG", 20, false, "?"},
        {"STDEV", 23, false, "?"},
        {"AGE", 21, false, "?"},
        {"X", 22, false, "?"},
        {"IS_POINT", 24, false, "?"},
        {"ABOVEOR", 27, false, "?"},
        {"BELOWOR", 28, false, "?"},
        {"AGE_ABOVEOR", 29, false, "?"},
        {"AGE_BELOWOR", 30, false, "?"},
        {"X_ABOVEOR", 31, false, "?"},
        {"X_BELOWOR", 32, false, "?"},
        {"VAL_BY_P[97]", 33, false, "97"},
        {"IS_LAST_VISIT", 34, false, "?"},
        {"Y", 35, false, "?"},
        {"sd", 99, false, "?"},
        {"", 99, false, "?"},
        {"[2]", 99, false, "2"},
        {"FOO", 99, false, "?"},
        {"ABOVE[x]", 10, false, "?"},
        {"ABOVE[1E-5]", 10, false, "1e-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Both outputs start opposite to the expected values, so each case shows that Parse writes
        // the flag and resets the argument even when the word has no bracket.
        bool relative = !c.relative;
        R_Number argument(123.0);
        EXPECT_EQ(R_CalcValueMethod::Parse(c.word, &relative, &argument), c.code);
        EXPECT_EQ(relative, c.relative);
        EXPECT_EQ(argument.format(), c.argument);
        // The one-argument overload must give the same code.
        EXPECT_EQ(R_CalcValueMethod::Parse(c.word), c.code);
    }
}

TEST(CalcValueMethod, ClampsHugeArgumentsBeforeTruncating) {
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number()), 1);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(2.9)), 2);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(-2.9)), -2);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(1e300)), 1000000000);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(-1e300)), -1000000000);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(std::nan(""))), 1);
    EXPECT_EQ(R_CalcValueMethod::countArgument(R_Number(HUGE_VAL)), 1000000000);
}
