// The axis reference: automatic scales in round steps, complete scales, the
// fixed SD scale, the choice of a growth reference and of its axis variant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph_test_support.h"
#include "r_graphreference.h"
#include "r_reference.h"
#include "r_variable.h"

using graphtest::BlockSpec;
using graphtest::child;
using graphtest::Graph;
using graphtest::var;
using Scale = R_GraphReference::Scale;

namespace {

std::string describe(const Scale& s) {
    std::string text = s.min.format() + ".." + s.max.format() + " by " + s.step.format();
    if (s.small.isDefined()) text += " / " + s.small.format();
    return text;
}

// A boy measured at 1 and 2 years.
std::unique_ptr<R_Proband> boy(double h1 = 75, double h2 = 86) {
    return child(0, {{1, "HEIGHT", h1}, {2, "HEIGHT", h2}});
}

}  // namespace

TEST(GraphReference, AutomaticScaleTakesRoundSteps) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    ASSERT_TRUE(g.referenceOk());
    struct Case {
        const char* id;
        double lo, hi;
        const char* variable;  // nullptr: none
        const char* expected;
    } cases[] = {
        {"plain", 3.2, 17.9, nullptr, "2..18 by 2"},
        {"swapped", 17.9, 3.2, nullptr, "2..18 by 2"},
        {"narrow-with-precision", 100, 100.5, "HEIGHT", "99..101.5 by 0.5"},
        {"narrow-without-precision", 50, 52, nullptr, "44..58 by 2"},
        {"single-point", 1, 1, "AGE", "-4..6 by 2"},
        {"decimal-steps", 0.3, 0.9, "HEIGHT", "-1..2 by 0.5"},
        {"large", 1200, 4800, nullptr, "1000..5000 by 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(describe(g.ref->automaticScale(c.lo, c.hi, c.variable ? var(c.variable) : -1)), c.expected);
    }
}

TEST(GraphReference, ScaleIsCompleteOnlyWithPositiveBoundedSteps) {
    struct Case {
        const char* id;
        Scale scale;
        bool complete;
    } cases[] = {
        {"sound", {0.0, 10.0, 1.0, 0.5}, true},
        {"no-small", {0.0, 10.0, 1.0, {}}, true},
        {"step-equal-to-span", {0.0, 10.0, 10.0, {}}, true},
        {"step-over-span", {0.0, 10.0, 11.0, {}}, false},
        {"no-span", {1.0, 1.0, 1.0, {}}, false},
        {"reversed", {10.0, 0.0, 1.0, {}}, false},
        {"negative-step", {0.0, 10.0, -1.0, {}}, false},
        {"zero-step", {0.0, 10.0, 0.0, {}}, false},
        {"zero-small", {0.0, 10.0, 1.0, 0.0}, false},
        {"negative-small", {0.0, 10.0, 1.0, -0.5}, false},
        {"endless-small", {0.0, 10.0, 1.0, 1e-9}, false},
        {"undefined-max", {0.0, {}, 1.0, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.scale.isComplete(), c.complete);
    }
}

TEST(GraphReference, SdBlockGetsTheLeastSymmetricScale) {
    // Heights at 1 and 2 years from the boys' lines (75, 3) and (86, 3).
    struct Case {
        const char* id;
        double sd1, sd2;
        const char* expected;
    } cases[] = {
        {"within-2", -1.0, 2.0, "-2..2 by 1"},
        {"within-3", -2.5, 1.8, "-3..3 by 1"},
        {"within-5", 0.0, -5.0, "-5..5 by 1"},
        {"beyond-5", -0.5, 5.5, "-6..6 by 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = boy(75 + 3 * c.sd1, 86 + 3 * c.sd2);
        Graph g({{"HEIGHT", 1, 10, "<plot method=\"HEIGHT:SD\"/>"}}, *p);
        ASSERT_TRUE(g.referenceOk());
        EXPECT_EQ(describe(g.ref->getYScale(0)), c.expected);
        EXPECT_FALSE(g.ref->isRef(0));
        EXPECT_FALSE(g.ref->isVarY(0));
    }
    auto none = child(0);
    Graph g({{"HEIGHT", 1, 10, "<plot method=\"HEIGHT:SD\"/>"}}, *none);
    EXPECT_FALSE(g.referenceOk());  // no points: no x scale
    EXPECT_EQ(describe(g.ref->getYScale(0)), "-2..2 by 1");
}

TEST(GraphReference, VariantFitsThePointsBest) {
    struct Case {
        const char* id;
        std::vector<graphtest::Visit> visits;
        const char* blockXml;
        const char* x;
        const char* y;
    } cases[] = {
        // All inside every variant: the smallest rectangle, the first of equals.
        {"smallest-first", {{0.5, "HEIGHT", 70}, {1.5, "HEIGHT", 80}}, "<refdata/><plot method=\"HEIGHT\"/>",
         "0..2 by 0.5 / 0.25", "40..100 by 10 / 2"},
        // A point at 4 years misses the small variants.
        {"fewest-missed", {{0.5, "HEIGHT", 70}, {4, "HEIGHT", 100}}, "<refdata/><plot method=\"HEIGHT\"/>",
         "0..5 by 1 / 0.25", "40..130 by 10 / 5"},
        // An arrow point counts as a point.
        {"arrow-points-count", {{0.5, "HEIGHT", 70}, {1.5, "HEIGHT", 80}, {4, "WEIGHT", 90}},
         "<refdata/><plot method=\"HEIGHT\" arrow=\"WEIGHT\"/>", "0..5 by 1 / 0.25", "40..130 by 10 / 5"},
        // The item's x range picks the first variant covering it.
        {"x-range", {{0.5, "HEIGHT", 70}}, "<refdata x_from=\"0\" x_to=\"4\"/><plot method=\"HEIGHT\"/>",
         "0..5 by 1 / 0.25", "40..130 by 10 / 5"},
        // Without a primary plot the default variant applies.
        {"default", {{0.5, "HEIGHT", 70}}, "<refdata/><plot method=\"HEIGHT\" type=\"secondary\"/>",
         "0..2 by 0.5 / 0.25", "40..100 by 10 / 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = child(0, c.visits);
        Graph g({{"HEIGHT", 0, 10, c.blockXml}}, *p);
        ASSERT_TRUE(g.referenceOk());
        ASSERT_TRUE(g.ref->isRef(0));
        EXPECT_EQ(g.ref->getRef(0).getName().str(), "Height boys");
        EXPECT_EQ(describe(g.ref->getXScale()), c.x);
        EXPECT_EQ(describe(g.ref->getYScale(0)), c.y);
        EXPECT_EQ(g.ref->getXvariable().getName().str(), "Age");
        EXPECT_EQ(g.ref->getVarY(0).getName().str(), "Height");
    }
}

TEST(GraphReference, ReferenceFollowsTheSexAndAge) {
    struct Case {
        const char* id;
        int sex;
        const char* refdata;
        const char* expected;  // "" when the block has no reference
    } cases[] = {
        {"boy", 0, "<refdata/>", "Height boys"},
        {"girl", 1, "<refdata/>", "Height girls"},
        {"fixed-sex", 0, "<refdata sex=\"female\"/>", "Height girls"},
        {"unknown-sex", 2, "<refdata/>", ""},
        // Without the child's sex the fixed sex finds only a reference without ages.
        {"unknown-sex-fixed", 2, "<refdata sex=\"male\"/>", ""},
        {"unknown-sex-fixed-all-ages", 2, "<refdata sex=\"female\"/>", "Height girls"},
        {"age-outside-every-boys-reference", 0, "<refdata age=\"10\"/>", ""},
        {"age-inside", 0, "<refdata age=\"3\"/>", "Height boys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = child(c.sex, {{1, "HEIGHT", 75}, {2, "HEIGHT", 86}});
        Graph g({{"HEIGHT", 0, 10, std::string(c.refdata) + "<plot method=\"HEIGHT\"/>"}}, *p);
        ASSERT_TRUE(g.ref);
        EXPECT_EQ(g.ref->isRef(0) ? g.ref->getRef(0).getName().str() : "", c.expected);
    }
}

TEST(GraphReference, ScalesWithoutVariantsAreAutomatic) {
    auto p = child(0, {{1, "WEIGHT", 9.5}, {2, "WEIGHT", 12.1}, {1, "STAGE", 1}, {2, "STAGE", 2}});
    Graph g({{"WEIGHT", 0, 10, "<refdata show=\"yes\"/><plot method=\"WEIGHT\"/>"},
             {"STAGE", 0, 5, "<refdata/><plot method=\"STAGE\"/>"}},
            *p);
    ASSERT_TRUE(g.referenceOk());
    EXPECT_EQ(g.ref->getRef(0).getName().str(), "Weight boys");
    EXPECT_EQ(describe(g.ref->getXScale()), "-4..8 by 2");
    EXPECT_EQ(describe(g.ref->getYScale(0)), "9.5..12.5 by 0.5");
    // A list variable's y scale is its own range of values.
    EXPECT_EQ(describe(g.ref->getYScale(1)), "1..3 by 1");
    EXPECT_EQ(g.ref->getYstepCount(1), 2);
}

TEST(GraphReference, GraphWithoutXVariableOrScaleFails) {
    auto p = child(0, {{1, "HEIGHT", 75}});
    p->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
    Graph anamnestic({{"BIRTH_WEIGHT", 0, 10, "<refdata/><plot method=\"BIRTH_WEIGHT\"/>"}}, *p);
    EXPECT_FALSE(anamnestic.referenceOk());
    // With a block that has an x axis the anamnestic block may stay without a
    // y scale of its own.
    Graph both({{"BIRTH_WEIGHT", 0, 10, "<refdata/><plot method=\"BIRTH_WEIGHT\"/>"},
                {"HEIGHT", 0, 5, graphtest::heightBlockXml()}},
               *p);
    EXPECT_TRUE(both.referenceOk());
    EXPECT_EQ(both.ref->getYfraction(0, 1.0), 0.0);
}

TEST(GraphReference, StepCountKeepsTheLastStepDespiteRounding) {
    struct Case {
        double min, max, step;
        int steps;
    } cases[] = {
        // Adding 0.1 three times gives 0.30000000000000004, past the end.
        {0.0, 0.3, 0.1, 3},
        {0.0, 1.0, 0.1, 10},
        {0.0, 2.0, 1.0 / 12, 24},
        {40.0, 100.0, 10.0, 6},
        {0.0, 1.0, 0.3, 3},
        {1.0, 1.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " by " + std::to_string(c.step));
        EXPECT_EQ(R_GraphReference::stepCount(c.min, c.max, c.step), c.steps);
    }
}

// Axis numbers carry the decimals that their scale's step (and start) need:
// years 0, 2, 4, not 2.00; centimetres 40, 60, not 40.0.
TEST(GraphReference, AxisNumbersCarryTheDecimalsTheirStepNeeds) {
    struct Case {
        double value, min, step;
        const char* text;
    } cases[] = {
        {2.0, 0.0, 2.0, "2"},
        {40.0, 40.0, 20.0, "40"},
        {200.0, 40.0, 20.0, "200"},
        {1.0, 0.0, 0.5, "1.0"},
        {1.5, 0.0, 0.5, "1.5"},
        {0.25, 0.0, 0.25, "0.25"},
        // A step of 1 from a start of 0.5 needs the start's decimal.
        {2.5, 0.5, 1.0, "2.5"},
        {-2.0, -3.0, 1.0, "-2"},
        // Sums of 0.1 that carry binary noise, and a position a hair below zero.
        {0.1 + 0.1 + 0.1, 0.0, 0.1, "0.3"},
        {-1e-12, -1.0, 0.5, "0.0"},
        {-1e-12, -2.0, 1.0, "0"},
        // A step without a short decimal form keeps four decimals.
        {1.0 / 3, 0.0, 1.0 / 3, "0.3333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(R_GraphReference::axisText(c.value, c.min, c.step), c.text);
    }
    // A graph's axes: years by 0.5, heights by 10, a block in SD units by 1.
    auto p = child(0, {{0.5, "HEIGHT", 70}, {1.5, "HEIGHT", 80}});
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}, {"HEIGHT", 1, 5, "<plot method=\"HEIGHT:SD\"/>"}}, *p);
    ASSERT_TRUE(g.referenceOk());
    EXPECT_EQ(g.ref->xAxisText(0.0), "0.0");
    EXPECT_EQ(g.ref->xAxisText(2.0), "2.0");
    EXPECT_EQ(g.ref->yAxisText(0, 100.0), "100");
    EXPECT_EQ(g.ref->yAxisText(1, -2.0), "-2");
    EXPECT_EQ(g.ref->yAxisText(1, 0.0), "0");
}
