// Drawing a graph: the order of the layers, reference lines from their first
// point, the grid, clipped plots, labels that would overlap, targets, the
// pipeline that draws nothing when a step fails, and pixels of real pictures
// written by the BMP writer and read back by netpbm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graph_output.h"
#include "graph_test_support.h"
#include "picture_ppm.h"
#include "r_graphpainter.h"
#include "r_labelareas.h"
#include "r_testtemp.h"

using graphtest::CanvasOutput;
using graphtest::child;
using graphtest::Graph;
using graphtest::kb;
using graphtest::RecordingOutput;

namespace {

std::vector<int> numbers(const std::string& op) {
    std::vector<int> out;
    std::istringstream in(op.substr(0, op.find(" |")));
    for (int v; in >> v;) out.push_back(v);
    return out;
}

// Heights at 0.5 and 1.5 years: x 0..2 by 0.5, y 40..100 by 10; plot left 38,
// right 493, plot top 16, bottom 466.
std::unique_ptr<R_Proband> boy(double h1 = 70, double h2 = 80) {
    return child(0, {{0.5, "HEIGHT", h1}, {1.5, "HEIGHT", h2}});
}

Ppm decodeBmp(const std::string& bytes) {
    R_TestTempDir dir;
    std::string bmp = dir.file("graph.bmp"), ppm = dir.file("graph.ppm");
    std::ofstream(bmp, std::ios::binary) << bytes;
    EXPECT_EQ(std::system(("bmptopnm " + bmp + " >" + ppm + " 2>/dev/null").c_str()), 0);
    Ppm picture;
    EXPECT_TRUE(parsePpm(readWholeFile(ppm), picture));
    return picture;
}

Rgb entry(int index) {
    const unsigned* c = CanvasOutput::kPalette[index];
    return {int(c[0]), int(c[1]), int(c[2])};
}

}  // namespace

TEST(GraphPainter, DrawsLayersInOrder) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out, "Height");
    ASSERT_GE(out.ops.size(), 3u);
    EXPECT_EQ(out.ops.front(), "PictureBegin 0 512 " + std::to_string(g.layout.getPictureHeight()) + " |Height");
    EXPECT_EQ(out.ops[1], "FillRectangle 0 0 511 " + std::to_string(g.layout.getPictureHeight() - 1) + " 0 -1");
    EXPECT_EQ(out.ops[2], "FillRectangle 28 0 511 480 1 0");
    EXPECT_EQ(out.ops.back(), "PictureEnd 0 |Height");
    auto first = [&](const std::string& name) {
        return std::find_if(out.ops.begin(), out.ops.end(), [&](const std::string& op) { return op.rfind(name, 0) == 0; });
    };
    auto last = [&](const std::string& name) {
        auto it = std::find_if(out.ops.rbegin(), out.ops.rend(), [&](const std::string& op) { return op.rfind(name, 0) == 0; });
        return it.base() - 1;
    };
    EXPECT_LT(last("FillBand"), first("RasterLine"));
    EXPECT_LT(last("RefLine"), first("FrameRectangle"));
    EXPECT_LT(last("FrameRectangle"), first("DataLine"));
    EXPECT_LT(last("DataLine"), first("Marker"));
    EXPECT_EQ(out.named("Marker").size(), 2u);
    EXPECT_EQ(out.named("DataLine").size(), 1u);
}

TEST(GraphPainter, ReferenceLinesStartAtTheFirstPoint) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    // The median starts at 50 cm at birth: (0, 50) is the line's first point.
    std::string start = std::to_string(g.layout.xToPixel(0.0)) + " " + std::to_string(g.layout.yToPixel(0, 50.0));
    std::vector<std::string> lines = out.named("RefLine");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }))
        << start;
    // Three lines over the points 0, 1, 2 (the point at 5 lies beyond the
    // axis): two segments each, the last one cut at the box.
    EXPECT_EQ(lines.size(), 9u);
    std::vector<std::string> texts = out.named("DrawText");
    for (const char* label : {"3", "50", "97"}) {
        // Labels of reference lines are of text kind 4 or 5.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [&](const std::string& t) {
                                    return t.substr(t.find('|') + 1) == label && numbers(t)[4] >= 4 && numbers(t)[4] <= 5;
                                }),
                  1)
            << label;
    }
}

// A reference line's label never lies over the child's lines or marks: beside
// the plot area it stands clear of a mark on the edge; a line that ends
// within the plot area, where the child's line passes, has its label moved
// off the child's line (or left out).
TEST(GraphPainter, ReferenceLabelsNeverLieOverTheChildsPlot) {
    struct Case {
        const char* id;
        const char* var;
        std::vector<graphtest::Visit> visits;
        size_t labels;  // how many labels are drawn at least
    } cases[] = {
        // The last height at 2 years on the median: its mark on the plot's
        // right edge, where the median's label starts.
        {"mark-on-the-edge", "HEIGHT", {{0.5, "HEIGHT", 70}, {2.0, "HEIGHT", 86}}, 3},
        // Weights at 1 and 7 years: the axis runs to 7, the reference ends at
        // 5, and the child's line passes through the median's end.
        {"line-through-a-line-end", "WEIGHT", {{1.0, "WEIGHT", 6.4}, {7.0, "WEIGHT", 23.8}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = child(0, c.visits);
        std::string xml = std::string("<refdata show=\"yes\"/><plot method=\"") + c.var + "\" connect=\"yes\"/>";
        Graph g({{c.var, 0, 10, xml}}, *p);
        RecordingOutput out;
        out.horizontal[6] = 8;  // marks reach 4 pixels round their points
        ASSERT_TRUE(g.lay(out));
        g.draw(out);
        std::vector<std::vector<int>> lines, marks;
        for (const std::string& op : out.named("DataLine")) lines.push_back(numbers(op));
        for (const std::string& op : out.named("Marker")) marks.push_back(numbers(op));
        ASSERT_FALSE(lines.empty());
        size_t labels = 0;
        for (const std::string& op : out.named("DrawText")) {
            std::vector<int> v = numbers(op);
            if (v[4] != 4 && v[4] != 5) continue;
            ++labels;
            SCOPED_TRACE(op);
            std::string text = op.substr(op.find('|') + 1);
            int w = out.TextWidth(v[4], text.c_str()), h = out.TextHeight(v[4]);
            int left = R_LabelAreas::alignHorizontal(v[0], w, v[3]), top = R_LabelAreas::alignVertical(v[1], h, v[2]);
            for (const auto& m : marks)
                EXPECT_FALSE(m[0] + 4 >= left && m[0] - 4 < left + w && m[1] + 4 >= top && m[1] - 4 < top + h);
            for (const auto& l : lines) {
                int x0 = l[0], y0 = l[1], x1 = l[2], y1 = l[3];
                EXPECT_FALSE(R_GraphLayout::clipPixels(left - 1, left + w, top - 1, top + h, x0, y0, x1, y1));
            }
        }
        EXPECT_GE(labels, c.labels);
    }
}

TEST(GraphPainter, FineGridLinesNeverCoverMainLines) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    std::set<std::string> mainLines, fineLines;
    int vertical[2] = {0, 0}, horizontal[2] = {0, 0};
    for (const std::string& op : out.named("RasterLine")) {
        std::vector<int> v = numbers(op);
        if (v[4] != 2 && v[4] != 3) continue;
        bool isVertical = v[0] == v[2];
        (isVertical ? vertical : horizontal)[v[4] - 2]++;
        std::string where = isVertical ? "x" + std::to_string(v[0]) : "y" + std::to_string(v[1]);
        (v[4] == 2 ? mainLines : fineLines).insert(where);
    }
    // x: 0..2 by 0.5 with fine steps of 0.25; y: 40..100 by 10, fine by 2.
    EXPECT_EQ(vertical[0], 5);
    EXPECT_EQ(vertical[1], 4);
    EXPECT_EQ(horizontal[0], 7);
    EXPECT_EQ(horizontal[1], 24);
    for (const std::string& line : fineLines) EXPECT_EQ(mainLines.count(line), 0u) << line;
}

TEST(GraphPainter, MarkerOutsideIsLeftOutWhileItsLineReachesTheEdge) {
    // 140 cm lies above every variant: the smallest one is taken.
    auto p = boy(70, 140);
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    std::vector<std::string> markers = out.named("Marker");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(numbers(markers[0]), (std::vector<int>{g.layout.xToPixel(0.5), g.layout.yToPixel(0, 70.0), 0, 0}));
    std::vector<std::string> lines = out.named("DataLine");
    ASSERT_EQ(lines.size(), 1u);
    std::vector<int> v = numbers(lines[0]);
    EXPECT_EQ(std::min(v[1], v[3]), g.layout.getPlotTop(0));
    EXPECT_EQ(std::max(v[1], v[3]), g.layout.yToPixel(0, 70.0));
}

TEST(GraphPainter, OverlappingXLabelsAreLeftOutWhileTicksStay) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    RecordingOutput out;
    out.charWidth = 40;  // "0.5" is 120 pixels wide, the steps 54 apart
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    int y0 = g.layout.getBlockBottom(0);
    int ticks = 0, numbers0 = 0;
    for (const std::string& op : out.named("RasterLine")) {
        std::vector<int> v = numbers(op);
        if (v[4] == 0 && v[1] == y0 - 4 && v[3] == y0 + 4) ++ticks;
    }
    for (const std::string& op : out.named("DrawText"))
        if (numbers(op)[4] == 0) ++numbers0;
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(numbers0, 3);  // "0", "1" and "2"
}

TEST(GraphPainter, TargetsBesideTheFrame) {
    auto p = boy();
    p->setAnamnesticValue("MOTHER_HEIGHT", R_Number(90.0));
    Graph g({{"HEIGHT", 0, 10,
              graphtest::heightBlockXml(
                  "<targetpoint name=\"Mother\" method=\"MOTHER_HEIGHT\"/><targetrange>"
                  "<targetpoint name=\"lo\" method=\"MOTHER_HEIGHT - 20\"/>"
                  "<targetpoint name=\"hi\" method=\"MOTHER_HEIGHT + 20\"/></targetrange>")}},
            *p);
    RecordingOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    int right = g.layout.getFrameRight();
    int y90 = g.layout.yToPixel(0, 90.0), y70 = g.layout.yToPixel(0, 70.0);
    // 110 lies above the scale: its name and the range bar are left out.
    EXPECT_EQ(out.named("ErrorBar"), (std::vector<std::string>{std::to_string(right + 8) + " " + std::to_string(y90) +
                                                               " " + std::to_string(y90) + " 1"}));
    std::vector<std::string> names;
    for (const std::string& op : out.named("DrawText"))
        if (numbers(op)[4] == 8) names.push_back(op);
    EXPECT_EQ(names, (std::vector<std::string>{std::to_string(right + 16) + " " + std::to_string(y90) + " 2 0 8 |Mother",
                                               std::to_string(right + 16) + " " + std::to_string(y70) + " 2 0 8 |lo"}));
}

TEST(GraphPainter, NothingIsDrawnOutsideThePicture) {
    auto p = child(0, {{0.5, "HEIGHT", 70}, {1.5, "HEIGHT", 240}, {9, "HEIGHT", 35}, {1, "STAGE", 2},
                       {3, "PUBERTY", 2}, {1.5, "WEIGHT", 50}, {1.7, "WEIGHT", 11}});
    p->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
    p->setAnamnesticValue("MOTHER_HEIGHT", R_Number(400.0));
    Graph g({{"HEIGHT", 0, 50,
              graphtest::heightBlockXml("<plot method=\"HEIGHT\" arrow=\"WEIGHT\" type=\"secondary\"/>"
                                        "<targetpoint name=\"Mother\" method=\"MOTHER_HEIGHT\"/>")},
             {"HEIGHT", 1, 40, "<plot method=\"HEIGHT:SD\" connect=\"yes\"/>"},
             {"STAGE", 0, 30, "<refdata show=\"yes\"/><plot method=\"STAGE\"/>"},
             {"PUBERTY", 0, 20, "<refdata show=\"yes\"/><plot method=\"PUBERTY\"/>"},
             {"BIRTH_WEIGHT", 0, 10, "<refdata show=\"yes\"/><plot method=\"BIRTH_WEIGHT\"/>"}},
            *p);
    CanvasOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    int width = g.layout.getPictureWidth(), height = g.layout.getPictureHeight();
    auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    for (const std::string& op : out.ops) {
        SCOPED_TRACE(op);
        std::vector<int> v = numbers(op.substr(op.find(' ') + 1));
        std::string name = op.substr(0, op.find(' '));
        if (name == "DrawText") {
            int w = out.TextWidth(v[4], op.substr(op.find('|') + 1).c_str());
            int left = v[3] == 1 ? v[0] - w : v[3] == 2 ? v[0] - w / 2 : v[0];
            int top = v[2] == 1 ? v[1] - 10 : v[2] == 2 ? v[1] - 5 : v[1];
            EXPECT_TRUE(inside(left, top) && inside(left + w - 1, top + 9));
        } else if (name == "FillBand") {
            // Its heights are cut by the clip rectangle set before it.
            EXPECT_TRUE(inside(v[0], 0) && inside(v[3], 0));
        } else if (name == "Marker" || name == "ErrorBar") {
            EXPECT_TRUE(inside(v[0], v[1]));
        } else if (name != "PictureBegin" && name != "PictureEnd") {
            EXPECT_TRUE(inside(v[0], v[1]) && inside(v[2], v[3]));
        }
    }
    // Every kind of block was drawn.
    EXPECT_GE(out.named("Marker").size(), 4u);
    EXPECT_FALSE(out.named("Arrow").empty());
    EXPECT_GE(out.named("FillBand").size(), 3u);
}

TEST(GraphPainter, FailedStepDrawsNothing) {
    auto p = boy();
    p->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
    struct Case {
        const char* id;
        std::vector<graphtest::BlockSpec> blocks;
        int charWidth;
        bool drawn;
    } cases[] = {
        {"drawn", {{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, 8, true},
        {"no-x-axis", {{"BIRTH_WEIGHT", 0, 10, "<refdata/><plot method=\"BIRTH_WEIGHT\"/>"}}, 8, false},
        {"no-values", {{"WEIGHT", 0, 10, "<refdata/><plot method=\"WEIGHT\"/>"}}, 8, false},
        {"too-narrow", {{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::unique_ptr<R_GraphBlockData>> blocks;
        R_GraphContainer container(static_cast<int>(c.blocks.size()));
        for (const auto& spec : c.blocks) {
            blocks.push_back(graphtest::block(spec));
            container.add(blocks.back().get());
        }
        ASSERT_TRUE(container.finish());
        RecordingOutput out;
        out.charWidth = c.charWidth;
        EXPECT_EQ(R_GraphPainter::drawGraph(container, kb(), *p, R_Number(), kb().getGraphLines().getFormat(0), out,
                                            "Graph"),
                  c.drawn);
        EXPECT_EQ(!out.ops.empty(), c.drawn);
    }
}

TEST(GraphPainter, MarkersOfMedianHeightsLieOnTheMedianLine) {
    // Exactly the boys' median at 1 and 2 years.
    auto p = child(0, {{1, "HEIGHT", 75}, {2, "HEIGHT", 86}});
    Graph g({{"HEIGHT", 0, 10, "<refdata show=\"yes\"/><plot method=\"HEIGHT\"/>"}}, *p);
    CanvasOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    Ppm picture = decodeBmp(out.bmp());
    ASSERT_EQ(picture.width, g.layout.getPictureWidth());
    ASSERT_EQ(picture.height, g.layout.getPictureHeight());
    std::vector<std::string> markers = out.named("Marker");
    ASSERT_EQ(markers.size(), 2u);
    // The median line runs through the reference points (1, 75) and (2, 86):
    // its segments end and start at the marker centres.
    std::vector<std::vector<int>> median;
    for (const std::string& op : out.named("RefLine"))
        if (numbers(op)[4] == 0) median.push_back(numbers(op));
    ASSERT_GE(median.size(), 2u);
    for (const std::string& m : markers) {
        std::vector<int> c = numbers(m);
        SCOPED_TRACE(m);
        bool vertex = false;
        for (const auto& s : median)
            vertex = vertex || (s[0] == c[0] && s[1] == c[1]) || (s[2] == c[0] && s[3] == c[1]);
        EXPECT_TRUE(vertex);
        // In the picture: the marker's centre, and the line's own pixels just
        // left of the marker, in the line's colour.
        EXPECT_EQ(picture.at(c[0], c[1]), entry(8));
        bool lineLeft = false;
        for (int dy = -5; dy <= 5; ++dy) lineLeft = lineLeft || picture.at(c[0] - 6, c[1] + dy) == entry(2);
        EXPECT_TRUE(lineLeft);
    }
}

TEST(GraphPainter, AxisTickAndNumberAreWhereTheLayoutSays) {
    auto p = boy();
    Graph g({{"HEIGHT", 0, 10, graphtest::heightBlockXml()}}, *p);
    CanvasOutput out;
    ASSERT_TRUE(g.lay(out));
    g.draw(out);
    Ppm picture = decodeBmp(out.bmp());
    int y0 = g.layout.getBlockBottom(0);
    int px = g.layout.xToPixel(1.0);
    // The tick: from 4 above the axis to 4 below (its end point not drawn).
    for (int y = y0 - 4; y < y0 + 4; ++y) EXPECT_EQ(picture.at(px, y), kBlack) << y;
    EXPECT_NE(picture.at(px, y0 + 4), kBlack);
    // The number "1.0" (the steps are 0.5), centred under the tick, from
    // y0 + 4: the glyph of its "1" in the axis colour, nothing of it left of
    // its box.
    const R_A_BitmapFont& face = out.face;
    const R_A_BitmapFont::Glyph& glyph = face.glyph('1');
    int left = px - face.width("1.0") / 2, top = y0 + 4;
    for (int x = left; x < left + face.width("1.0"); ++x) EXPECT_EQ(picture.at(x, top), kWhite) << x;
    int set = 0;
    for (int row = 0; row < glyph.height; ++row)
        for (int col = 0; col < glyph.width; ++col) {
            bool on = face.isSet(glyph, col, row);
            set += on;
            EXPECT_EQ(picture.at(left + glyph.left + col, top + glyph.top + row), on ? kBlack : kWhite)
                << col << "," << row;
        }
    EXPECT_GT(set, 5);
    EXPECT_EQ(picture.at(left - 1, top + glyph.top + glyph.height / 2), kWhite);
}
