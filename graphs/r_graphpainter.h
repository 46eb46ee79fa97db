// R_GraphPainter: draws a laid-out graph through the picture operations of
// the output device, in a fixed order so that later layers lie over earlier
// ones: background, block frames, reference areas, grid, reference lines with
// their labels, the x axis, each block's y axis and frame, the targets and the
// child's plots (secondary ones under the primary one).
// It owns nothing and lives for one drawing; the layout must be ok.
#pragma once

#include <string>
#include <vector>

#include "r_number.h"

class R_CalcValue;
class R_File;
class R_Proband;
class R_GraphCalculator;
class R_GraphContainer;
class R_GraphLayout;
class R_GraphPlotCalculated;
class R_GraphRefLinesFormat;
class R_GraphReference;
class R_LabelAreas;
class R_OutputInterface;
class R_RefData;

class R_GraphPainter {
public:
    // Picture kind handed to PictureBegin and PictureEnd.
    static constexpr int kPictureKind = 0;

    R_GraphPainter(const R_GraphContainer& container, const R_GraphReference& reference,
                   const R_GraphCalculator& calculator, const R_GraphLayout& layout,
                   const R_GraphRefLinesFormat& format, R_OutputInterface& output);

    // Draws the whole picture between PictureBegin and PictureEnd (picture
    // kind 0) with the caption; precondition "LAYOUT.ok()".
    void draw(const char* caption);

    // The road of one graph after its container is finished: the calculator
    // for proband at age, the axis reference, the layout and the painter, each
    // built only when the one before is ok. A step that fails ends the graph
    // without a picture: nothing at all reaches output. True when drawn.
    static bool drawGraph(const R_GraphContainer& container, const R_File& file, const R_Proband& proband,
                          const R_Number& age, const R_GraphRefLinesFormat& format, R_OutputInterface& output,
                          const char* caption);

private:
    int blockFill(int block) const;
    bool showsReference(int block) const;
    // The block's y variable is the x member of its own x/y reference (a list
    // drawn with the reference's x on the y axis): points are exchanged.
    bool isReversed(int block) const;
    void drawReferenceArea(int block);
    void drawFollowedBand(int block, const R_RefData& data);
    // One x point of the reference area in pixels: its column, the pixel of
    // its highest and of its lowest line.
    struct BandEdge {
        double x = 0.0, top = 0.0, bottom = 0.0;
    };
    // Fills the area between two x points.
    void drawBand(BandEdge e0, BandEdge e1);
    void drawGrid(int block);
    void drawReferenceLines(int block);
    void drawFollowedLine(int block, const R_RefData& data, int line, bool emphasised, R_LabelAreas& labels);
    void drawAnamnesticLine(int block, const R_RefData& data, int line, bool emphasised, R_LabelAreas& labels);
    void drawReversedLine(int block, const R_RefData& data, int line, bool emphasised, R_LabelAreas& labels);
    void drawXAxis();
    void drawYAxis(int block);
    void drawTargets(int block);
    // What a plot puts into the picture, in pixels, in drawing order: the
    // visible parts of its connecting lines, its arrows and its marks.
    struct PlotMarks {
        virtual ~PlotMarks() = default;
        virtual void line(int x0, int y0, int x1, int y1) = 0;
        virtual void arrow(int x0, int y0, int x1, int y1) = 0;
        virtual void marker(int x, int y) = 0;
    };
    void tracePlot(int block, const R_GraphPlotCalculated& plot, PlotMarks& marks) const;
    void drawPlot(int block, const R_GraphPlotCalculated& plot, int secondary);
    // Marks the child's plots of the block as areas that labels avoid.
    void avoidPlots(int block, R_LabelAreas& labels) const;
    // Draws a reference line's label at (x, y) when the list accepts it; where
    // only the child's plot is in the way, a little above or below.
    void placeLineLabel(int block, int x, int y, int valign, int kind, const char* label, R_LabelAreas& labels);
    // Point i of a list value as (x, y) in the block's orientation.
    void pointOf(int block, const R_CalcValue& value, int index, R_Number& x, R_Number& y) const;
    void horizontalLine(int block, double y, int style);
    double gridTolerance() const;

    // The followed reference of one block, read once for its area and all its
    // lines: the x pixel of each x point (when defined) and each line's value
    // there with its y pixel (when defined).
    struct RefLine {
        std::vector<unsigned char> defined;
        std::vector<double> value;
        std::vector<int> pixel;
    };
    struct RefTable {
        int block = -1;
        std::vector<int> xPixel;
        std::vector<unsigned char> xDefined;
        std::vector<RefLine> lines;
    };
    const RefTable& refTable(int block, const R_RefData& data);
    RefTable table_;
    std::vector<R_Number> values_;  // one line of the reference, read by refTable

    const R_GraphContainer& GC;
    const R_GraphReference& GR;
    const R_GraphCalculator& CALC;
    const R_GraphLayout& LAYOUT;
    const R_GraphRefLinesFormat& FORMAT;
    R_OutputInterface& OUT;
};
