// The graph container's priority order and the calculator: primary and
// secondary plots, target values and the x range of the primary plots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph_test_support.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"

using graphtest::BlockSpec;
using graphtest::child;
using graphtest::Graph;
using graphtest::kb;

namespace {

// A boy measured at 1 and 2 years, 75 and 86 cm.
std::unique_ptr<R_Proband> boy() { return child(0, {{1, "HEIGHT", 75}, {2, "HEIGHT", 86}}); }

// Joins both bounds as "lo..hi"; an undefined R_Number formats as "?", so an empty range reads
// "?..?" as the last x-range case expects.
std::string range(const R_Number& lo, const R_Number& hi) { return lo.format() + ".." + hi.format(); }

}  // namespace

// Expects higher priority first and, among equal priorities, the lower add index first: b (index
// 1) and c (index 2) at priority 30 come before a (index 0) at priority 10.
TEST(GraphContainer, OrdersByPriorityThenIndex) {
    auto a = graphtest::block({"HEIGHT", 1, 10, "<plot method=\"HEIGHT:SD\"/>"});
    auto b = graphtest::block({"HEIGHT", 1, 30, "<plot method=\"HEIGHT:SD\"/>"});
    auto c = graphtest::block({"HEIGHT", 1, 30, "<plot method=\"HEIGHT:SD\"/>"});
    R_GraphContainer empty(2);
    // A container to which nothing was added fails finish.
    EXPECT_FALSE(empty.finish());
    R_GraphContainer container(3);
    // The fourth add repeats a; a container with room for three does not take it.
    for (auto* blk : {a.get(), b.get(), c.get(), a.get()}) container.add(blk);
    EXPECT_EQ(container.getCount(), 3);  // the fourth did not fit
    ASSERT_TRUE(container.finish());
    EXPECT_EQ(container.getOrdered(0), 1);
    EXPECT_EQ(container.getOrdered(1), 2);
    EXPECT_EQ(container.getOrdered(2), 0);
}

// Counting plot elements only, the plots are 0 WEIGHT, 1 HEIGHT secondary, 2 WEIGHT secondary, 3
// HEIGHT and 4 HEIGHT:SD secondary. The boy has no weights, so the primary is plot 3. The two
// secondaries that have values, 1 and 4, sit at secondary slots 0 and 1, with no gap left for plot
// 2.
TEST(GraphCalculator, PrimaryIsTheFirstDefinedAndSecondariesArePacked) {
    auto child = boy();
    Graph g({{"HEIGHT", 0, 10,
              "<refdata/><plot method=\"WEIGHT\"/><plot method=\"HEIGHT\" type=\"secondary\"/>"
              "<plot method=\"WEIGHT\" type=\"secondary\"/><plot method=\"HEIGHT\"/>"
              "<plot method=\"HEIGHT:SD\" type=\"secondary\"/>"}},
            *child);
    const R_GraphCalculator& calc = *g.calc;
    ASSERT_TRUE(calc.ok());
    ASSERT_TRUE(calc.isPrimaryDefined(0));
    EXPECT_EQ(&calc.getPrimary(0).getDefinition(), &g.blocks[0]->getPlot(3));
    ASSERT_EQ(calc.getSecondaryCount(0), 2);
    EXPECT_EQ(&calc.getSecondary(0, 0).getDefinition(), &g.blocks[0]->getPlot(1));
    EXPECT_EQ(&calc.getSecondary(0, 1).getDefinition(), &g.blocks[0]->getPlot(4));
}

TEST(GraphCalculator, BlockWithoutDefinedPrimaryHasNone) {
    auto child = boy();
    Graph g({{"WEIGHT", 0, 10, "<refdata/><plot method=\"WEIGHT\"/><plot method=\"HEIGHT\" type=\"secondary\"/>"}},
            *child);
    // The block's only primary plot asks for weights, which the boy lacks, so neither isPrimary
    // nor isPrimaryDefined holds for block 0.
    EXPECT_FALSE(g.calc->isPrimary(0));
    EXPECT_FALSE(g.calc->isPrimaryDefined(0));
    // The value range falls back on the secondary plot.
    R_Number lo, hi;
    ASSERT_TRUE(g.calc->getValueRange(R_GraphCalculator::kCellY, 0, lo, hi));
    EXPECT_EQ(range(lo, hi), "75..86");
}

// Each case builds a one-block graph whose target range holds one target point; the expectations
// read target 1 as its value and targets 0 and 2 as undefined.
TEST(GraphCalculator, TargetsTakeAScalarOrTheOnlyCompleteItem) {
    struct Case {
        const char* id;
        std::vector<graphtest::Visit> visits;
        const char* method;
        const char* expected;
    } cases[] = {
        {"scalar", {}, "MOTHER_HEIGHT", "165"},
        {"one-item", {{1, "HEIGHT", 75}}, "HEIGHT", "75"},
        {"two-items", {{1, "HEIGHT", 75}, {2, "HEIGHT", 86}}, "HEIGHT", "?"},
        {"no-value", {}, "HEIGHT", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = child(0, c.visits);
        // Every proband gets a mother height, so only the method decides what the target takes:
        // the scalar 165 or the child's heights.
        p->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.0));
        Graph g({{"HEIGHT", 0, 10,
                  std::string("<refdata/><targetrange><targetpoint name=\"t\" method=\"") + c.method +
                      "\"/></targetrange>"}},
                *p);
        // With two complete height items the target is undefined ("?"), just as it is with none.
        EXPECT_EQ(g.calc->getTarget(0, 1).format(), c.expected);
        EXPECT_FALSE(g.calc->getTarget(0, 0).isDefined());
        EXPECT_FALSE(g.calc->getTarget(0, 2).isDefined());
    }
}

// Priorities 10 and 20 put the WEIGHT or STAGE block first. The weight at 3 years gives 3..3.
// STAGE has no values, so the HEIGHT block's 1..2 is taken. An arrow to WEIGHT adds the 3-year
// point to 1..2, and a block with only a secondary plot leaves both ends undefined.
TEST(GraphCalculator, XRangeComesFromTheFirstBlockInPriorityWithValues) {
    auto p = child(0, {{1, "HEIGHT", 75}, {2, "HEIGHT", 86}, {3, "WEIGHT", 14}});
    struct Case {
        const char* id;
        std::vector<BlockSpec> blocks;
        const char* expected;
    } cases[] = {
        {"highest-priority-first",
         {{"HEIGHT", 0, 10, "<refdata/><plot method=\"HEIGHT\"/>"},
          {"WEIGHT", 0, 20, "<refdata/><plot method=\"WEIGHT\"/>"}},
         "3..3"},
        {"next-when-the-first-has-none",
         {{"HEIGHT", 0, 10, "<refdata/><plot method=\"HEIGHT\"/>"},
          {"STAGE", 0, 20, "<refdata/><plot method=\"STAGE\"/>"}},
         "1..2"},
        {"arrow-widens", {{"HEIGHT", 0, 10, "<refdata/><plot method=\"HEIGHT\" arrow=\"WEIGHT\"/>"}}, "1..3"},
        {"secondaries-do-not-count", {{"HEIGHT", 0, 10, "<refdata/><plot method=\"HEIGHT\" type=\"secondary\"/>"}},
         "?..?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Graph g(c.blocks, *p);
        EXPECT_EQ(range(g.calc->getXLowest(), g.calc->getXHighest()), c.expected);
    }
}

// SD scores beyond +-6 are scores, but an SD block's axis ends at 6: such
// points are left out of its plots, and a plot left without points is none.
TEST(GraphCalculator, SdBlocksLeaveOutScoresBeyondSix) {
    // Boys' height at 1 year: mean 75, SD 3; 96 cm is 7 SD, 93 cm 6 SD.
    struct Case {
        const char* id;
        int analysedSd;
        std::vector<graphtest::Visit> visits;
        const char* method;
        // Space-separated y values of the primary plot's complete items, or "none" when block 0
        // has no primary plot.
        const char* ys;  // of the primary plot's complete items
    } cases[] = {
        {"beyond six left out", 1, {{1, "HEIGHT", 96}, {2, "HEIGHT", 86}}, "HEIGHT:SD", "0"},
        {"six itself drawn", 1, {{1, "HEIGHT", 93}}, "HEIGHT:SD", "6"},
        {"only beyond six: no plot", 1, {{1, "HEIGHT", 96}}, "HEIGHT:SD", "none"},
        {"blocks of values keep them", 0, {{1, "HEIGHT", 96}}, "HEIGHT", "96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = child(0, c.visits);
        // The second BlockSpec field is the case's analysedSd: 1 for the SD blocks and 0 for the
        // block of plain values.
        Graph g({{"HEIGHT", c.analysedSd, 10, std::string("<refdata/><plot method=\"") + c.method + "\"/>"}}, *p);
        std::string ys = "none";
        // ys stays "none" when the calculator reports no primary, which is the expected outcome
        // when every point lay beyond six.
        if (g.calc->isPrimary(0)) {
            ys.clear();
            const R_GraphPlotCalculated& plot = g.calc->getPrimary(0);
            for (int i = 0; i < plot.getN(); ++i)
                if (plot.getItem(i).isComplete()) ys += (ys.empty() ? "" : " ") + plot.getItem(i).y.format();
        }
        EXPECT_EQ(ys, c.ys);
    }
}
