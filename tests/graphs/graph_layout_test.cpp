// The graph layout: horizontal places from label widths, block heights by
// kind of block, value-to-pixel mapping and segment clipping. The layouts are
// worked out by hand for the fixture graphs (8-pixel characters, 10 high).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "graph_test_support.h"
#include "r_graphlayout.h"

using graphtest::child;
using graphtest::Graph;
using graphtest::RecordingOutput;

namespace {

// Heights at 0.5 and 1.5 years: the axis variant 0..2 by 0.5 (4 steps) and
// 40..100 by 10 (6 steps).
std::unique_ptr<R_Proband> boy() { return child(0, {{0.5, "HEIGHT", 70}, {1.5, "HEIGHT", 80}}); }

}  // namespace

TEST(GraphLayout, PlacesFrameAndPlotByLabelWidths) {
    auto p = boy();
    p->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.0));
    struct Case {
        const char* id;
        std::string blockXml;
        int width, markWidth;
        int frameLeft, plotLeft, plotRight, frameRight;
    } cases[] = {
        // The widest y number "100" (24 px, no decimals for steps of 10) left
        // of the frame plus half a tick; the labels "50" and "97" (16 px)
        // right of the plot, 2 pixels (half a mark of width 0, and 2) from the
        // lines' ends; no target column.
        {"reference-labels", graphtest::heightBlockXml(), 512, 0, 28, 38, 493, 511},
        // Without shown reference data the gap is the least one, 10.
        {"no-reference", "<refdata/><plot method=\"HEIGHT\"/>", 512, 0, 28, 38, 501, 511},
        // A target named "Mother" (48 px) takes 48 + 16 on the right.
        {"target", graphtest::heightBlockXml("<targetpoint name=\"Mother\" method=\"MOTHER_HEIGHT\"/>"), 512, 0, 28, 38,
         429, 447},
        {"wide", graphtest::heightBlockXml(), 1000, 0, 28, 38, 981, 999},
        // Marks 9 pixels wide move the labels 4 + 2 from the lines' ends.
        {"wide-marks", graphtest::heightBlockXml(), 512, 9, 28, 38, 489, 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Graph g({{"HEIGHT", 0, 10, c.blockXml}}, *p);
        RecordingOutput output;
        output.horizontal[0] = c.width;
        output.horizontal[6] = c.markWidth;
        ASSERT_TRUE(g.lay(output));
        EXPECT_EQ(g.layout.getPictureWidth(), c.width);
        EXPECT_EQ(g.layout.getFrameLeft(), c.frameLeft);
        EXPECT_EQ(g.layout.getPlotLeft(), c.plotLeft);
        EXPECT_EQ(g.layout.getPlotRight(), c.plotRight);
        EXPECT_EQ(g.layout.getFrameRight(), c.frameRight);
    }
}

TEST(GraphLayout, StacksBlocksWithHeightsByKind) {
    auto p = boy();
    p->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()},
             {"BIRTH_WEIGHT", 0, 5, "<refdata/><plot method=\"BIRTH_WEIGHT\"/>"}},
            *p);
    RecordingOutput output;
    ASSERT_TRUE(g.lay(output));
    // 455 / 4 = 113 px per x step; 2 * 113 / 3 = 75 px per y step; 6 steps.
    EXPECT_EQ(g.layout.getBlockTop(0), 0);
    EXPECT_EQ(g.layout.getPlotTop(0), 16);
    EXPECT_EQ(g.layout.getPlotBottom(0), 16 + 6 * 75);
    EXPECT_EQ(g.layout.getBlockBottom(0), 466 + 10 + 4);
    // The anamnestic block has no plot height and a text line under it.
    EXPECT_EQ(g.layout.getBlockTop(1), 480);
    EXPECT_EQ(g.layout.getPlotTop(1), 496);
    EXPECT_EQ(g.layout.getPlotBottom(1), 496);
    EXPECT_EQ(g.layout.getBlockBottom(1), 496 + 10 + 10 + 4);
    EXPECT_EQ(g.layout.getPictureHeight(), 520 + 4 + 10);
    // Its single value maps onto the plot line instead of dividing by zero.
    EXPECT_EQ(g.layout.yToPixel(1, 1.0), 496);
    EXPECT_EQ(g.layout.yToPixel(0, 40.0), 466);
    EXPECT_EQ(g.layout.yToPixel(0, 100.0), 16);
    EXPECT_EQ(g.layout.xToPixel(0.0), 38);
    EXPECT_EQ(g.layout.xToPixel(2.0), 493);
    EXPECT_EQ(g.layout.xToPixel(1.0), 38 + 228);  // floor(0.5 * 455 + 0.5)
}

TEST(GraphLayout, SdStepHeightStaysWithinOneAndTwoTextLines) {
    auto p = boy();
    struct Case {
        const char* id;
        int heightMultiplier;
        int cellWidth;
        int perStep;  // 0: work it out from the plot width
    } cases[] = {
        {"below-one-line", 0, 3, 10},
        {"above-two-lines", 100, 3, 20},
        {"between", 1, 3, 0},
        {"zero-cell-width-takes-the-default", 1, 0, 0},
        {"negative-cell-width-takes-the-default", 1, -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Graph g({{"HEIGHT", 1, 10, "<plot method=\"HEIGHT:SD\"/>"}}, *p);
        RecordingOutput output;
        output.vertical[1] = c.heightMultiplier;
        output.horizontal[4] = c.cellWidth;
        ASSERT_TRUE(g.lay(output));
        int steps = g.ref->getYstepCount(0);
        int perStep = c.perStep;
        if (perStep == 0)
            perStep = std::clamp(
                (g.layout.getPlotRight() - g.layout.getPlotLeft()) / g.ref->getXstepCount() * c.heightMultiplier / 9,
                10, 20);
        EXPECT_EQ(g.layout.getPlotBottom(0) - g.layout.getPlotTop(0), steps * perStep);
    }
}

TEST(GraphLayout, TooNarrowPlotGivesNoLayout) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    // At 90 px per character "100" takes 270 and "50" 180: the plot runs
    // from 270 + 4 + 10 = 284 to 511 - 180 - 2 = 329, 45 pixels; in a
    // picture 1000 wide it has room.
    RecordingOutput output;
    output.charWidth = 90;
    EXPECT_FALSE(g.lay(output));
    output.horizontal[0] = 1000;
    EXPECT_TRUE(g.lay(output));
    output.horizontal[0] = 512;
    output.charWidth = 8;
    EXPECT_TRUE(g.lay(output));
}

TEST(GraphLayout, ClipsSegmentsToTheBox) {
    struct Case {
        const char* id;
        int x0, y0, x1, y1;
        bool visible;
        int cx0, cy0, cx1, cy1;
    } cases[] = {
        {"inside", 10, 10, 90, 50, true, 10, 10, 90, 50},
        {"from-left-into-box", -100, 0, 100, 100, true, 0, 50, 100, 100},
        {"both-left", -10, 10, -1, 90, false, 0, 0, 0, 0},
        {"both-below", 10, 101, 90, 200, false, 0, 0, 0, 0},
        {"out-below-into-box", 50, 150, 50, 50, true, 50, 100, 50, 50},
        {"across-the-box", -50, 50, 150, 50, true, 0, 50, 100, 50},
        {"corner-cut", -10, 50, 50, -10, true, 0, 40, 40, 0},
        {"corner-miss", -10, 5, 5, -10, false, 0, 0, 0, 0},
        // Products of such coordinates exceed 32 bits; the cut ends are
        // exact up to the truncation of each step.
        {"extreme", -2000000000, 0, 2000000000, 100, true, 0, 50, 100, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        bool visible = R_GraphLayout::clipPixels(0, 100, 0, 100, x0, y0, x1, y1);
        EXPECT_EQ(visible, c.visible);
        if (!visible || !c.visible) continue;
        // Either end may come first.
        bool same = x0 == c.cx0 && y0 == c.cy0 && x1 == c.cx1 && y1 == c.cy1;
        bool swapped = x0 == c.cx1 && y0 == c.cy1 && x1 == c.cx0 && y1 == c.cy0;
        EXPECT_TRUE(same || swapped) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST(GraphLayout, FarValuesStayRepresentable) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput output;
    ASSERT_TRUE(g.lay(output));
    EXPECT_EQ(g.layout.xToPixel(1e300), R_GraphLayout::kPixelLimit);
    EXPECT_EQ(g.layout.xToPixel(-1e300), -R_GraphLayout::kPixelLimit);
    int x0, y0, x1, y1;
    ASSERT_TRUE(g.layout.clipLine(0, 1.0, -1e12, 1.0, 1e12, x0, y0, x1, y1));
    EXPECT_EQ(x0, 266);
    EXPECT_EQ(x1, 266);
    EXPECT_EQ(std::min(y0, y1), 16);
    EXPECT_EQ(std::max(y0, y1), 466);
    EXPECT_FALSE(g.layout.clipLine(0, R_Number(), R_Number(50.0), R_Number(1.0), R_Number(60.0), x0, y0, x1, y1));
}
