// R_GraphLayout (see r_graphlayout.h): the horizontal and vertical layout of
// a graph, value-to-pixel mapping and segment clipping.
#include "r_graphlayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "r_assert.h"
#include "r_graphblockdata.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"
#include "r_graphreference.h"
#include "r_number.h"
#include "r_outputinterface.h"
#include "r_reference.h"
#include "r_variable.h"

namespace {

// The built-in value of the step-height divisor, used when the output gives
// none that can divide.
constexpr int kDefaultCellWidth = 3;

// Passes the text as a C string to the output's width measure for the given text kind.
int textWidth(R_OutputInterface& output, int kind, const std::string& text) {
    return output.TextWidth(kind, text.c_str());
}

}  // namespace

// Keeps the collaborators, which must outlive the layout, and copies the x scale and each block's
// y scale for later mapping. It then lays out horizontally and vertically. vertical() needs
// plotLeft and plotRight from horizontal(), and the && skips it when horizontal() has already
// failed, leaving ok() false.
void R_GraphLayout::setup(const R_GraphContainer& container, const R_GraphReference& reference,
                          const R_GraphCalculator& calculator, const R_GraphRefLinesFormat& format,
                          R_OutputInterface& output) {
    R_REQUIRE(calculator.ok() && reference.ok(), "CALC.ok() && GR.ok()");
    GC = &container, GR = &reference, CALC = &calculator, FORMAT = &format;
    // One place per container block, so that place(b) accepts every block index.
    blocks.assign(static_cast<size_t>(GC->getCount()), BlockPlace{});
    xMin = GR->getXmin(), xSpan = GR->getXmax() - GR->getXmin();
    for (int b = 0; b < GC->getCount(); ++b) {
        BlockPlace& p = blocks[static_cast<size_t>(b)];
        p.yMin = GR->getYmin(b), p.ySpan = GR->getYmax(b) - GR->getYmin(b);
    }
    isOk = horizontal(output) && vertical(output);
}

bool R_GraphLayout::horizontal(R_OutputInterface& output) {
    int leftWidth = 0, targetWidth = 0, refWidth = 0;
    for (int b = 0; b < GC->getCount(); ++b) {
        const R_GraphBlockData& block = GC->getBlock(b);
        // Room for the widest y number that the block shows.
        int steps = GR->getBlockVariable(b).isAnamnestic() ? -1 : GR->getYstepCount(b);
        // An anamnestic block shows no y numbers, so steps is -1 and the loop is skipped.
        // Otherwise every step from ymin up to ymin + steps * ystep is measured, both ends
        // included.
        for (int i = 0; i <= steps; ++i)
            leftWidth = std::max(leftWidth, textWidth(output, 1, GR->yAxisText(b, GR->getYmin(b) + i * GR->getYstep(b))));
        // Only targets with a defined value get a name beside the frame, so only they widen the
        // right margin.
        for (int t = 0; t < R_graphBlockTargetCount; ++t)
            if (CALC->getTarget(b, t).isDefined())
                targetWidth = std::max(targetWidth, textWidth(output, 8, block.getTarget(t).getName().str()));
        // Label room is needed only where the block shows reference lines beside the plot.
        if (!block.getRefData().isShow() || !GR->isRef(b)) continue;
        const R_RefData& data = GR->getRef(b).getData();
        // Anamnestic reference data puts its labels under ticks inside the frame, so it needs no
        // room here.
        if (data.isAnamnestic()) continue;
        for (int i = 0; i < data.getLineCount(*FORMAT); ++i)
            refWidth = std::max(refWidth, output.TextWidth(4, data.getLineLabel(i, *FORMAT)));
    }
    pictureWidth = output.HorizontalMetric(0);
    pictureRight = pictureWidth - 1;
    frameLeft = leftWidth + output.HorizontalMetric(2) / 2;
    // Example: picture width 600 (right edge 599), widest target name 40, HorizontalMetric(3) 10:
    // frameRight = 599 - 50 = 549. With no target shown the frame reaches the picture's right
    // edge.
    frameRight = targetWidth >= 1 ? pictureRight - (targetWidth + output.HorizontalMetric(3)) : pictureRight;
    plotLeft = frameLeft + output.HorizontalMetric(1);
    // Reference-line labels stand a gap right of the lines' ends.
    markRadius = std::max(output.HorizontalMetric(6), 0) / 2;
    // Example: widest label 60 and mark radius 3 give 60 + 5 = 65 pixels right of the plot area.
    // With no labels the inset is HorizontalMetric(1), the same as on the left, and it is never
    // less than that.
    int labels = refWidth > 0 ? refWidth + getLabelGap() : 0;
    plotRight = frameRight - std::max(labels, output.HorizontalMetric(1));
    // Subtracting in 64 bits keeps the check right even for extreme metrics.
    return int64_t{plotRight} - plotLeft >= kMinPlotWidth;
}

int R_GraphLayout::plotHeight(int b, int pixelsPerXStep, R_OutputInterface& output, bool& addLine) const {
    const R_GraphBlockData& block = GC->getBlock(b);
    const R_Variable& v = GR->getBlockVariable(b);
    int cellWidth = output.HorizontalMetric(4);
    // A non-positive metric would divide by zero below, so the built-in value takes its place.
    if (cellWidth <= 0) cellWidth = kDefaultCellWidth;
    int64_t P = int64_t{output.VerticalMetric(1)} * pixelsPerXStep;
    int64_t h1 = output.TextHeight(1);
    int64_t Y = GR->getYstepCount(b);
    int64_t height = 0;
    addLine = false;
    // In an SD block the pixel height of one y step follows the pixels per x step, kept between
    // one and two text lines. Example: VerticalMetric(1) 2, 45 pixels per x step, cell width 3,
    // text height 12: 90 / 9 = 10, raised to 12, and six steps give 72. The max() keeps the clamp
    // bounds ordered even for a negative text height.
    if (block.isAnalysedInSD()) {
        int64_t perStep = std::clamp(P / (int64_t{cellWidth} * 3), h1, std::max(h1, 2 * h1));
        height = Y * perStep;
    } else if (v.isAnamnestic()) {
        // An anamnestic block has no plot height, only the extra line under it.
        addLine = true;
    } else if (v.isList()) {
        // A list block gets one and a half text lines per y step.
        height = (Y * h1 * 3) / 2;
        addLine = true;
    } else {
        height = Y * std::max(P / cellWidth, h1);
    }
    // The clamp keeps the result within the pixel bound, so the conversion to int cannot overflow.
    return static_cast<int>(std::clamp<int64_t>(height, 0, kPixelLimit));
}

bool R_GraphLayout::vertical(R_OutputInterface& output) {
    int xSteps = GR->getXstepCount();
    // With no x steps the next line would divide by zero, so the layout is not ok.
    if (xSteps <= 0) return false;
    int pixelsPerXStep = (plotRight - plotLeft) / xSteps;
    int64_t y = 0;
    for (int b = 0; b < GC->getCount(); ++b) {
        BlockPlace& p = blocks[static_cast<size_t>(b)];
        bool addLine = false;
        int height = plotHeight(b, pixelsPerXStep, output, addLine);
        // Each block stacks below the previous one. It holds room for a caption line (TextHeight
        // 3) and VerticalMetric(2), then the plot, an optional extra line, another caption-height
        // line and half of VerticalMetric(0).
        int64_t plotTop = y + output.TextHeight(3) + output.VerticalMetric(2);
        int64_t plotBottom = plotTop + height;
        int64_t bottom = plotBottom + (addLine ? output.TextHeight(6) : 0) + output.TextHeight(3) +
                         output.VerticalMetric(0) / 2;
        // A block without height, or one reaching past the pixel bound, makes the whole layout
        // fail.
        if (bottom - y <= 0 || bottom > kPixelLimit) return false;
        p.top = static_cast<int>(y);
        p.plotTop = static_cast<int>(plotTop);
        p.plotBottom = static_cast<int>(plotBottom);
        p.bottom = static_cast<int>(bottom);
        y = bottom;
    }
    // Below the last block come half of VerticalMetric(0), where the x ticks reach, and a line of
    // x numbers (text kind 0).
    int64_t height = y + output.VerticalMetric(0) / 2 + output.TextHeight(0);
    if (height <= 0 || height > kPixelLimit) return false;
    pictureHeight = static_cast<int>(height);
    return true;
}

const R_GraphLayout::BlockPlace& R_GraphLayout::place(int b) const {
    // blocks holds one place per block of the container once set up.
    R_REQUIRE(b >= 0 && static_cast<size_t>(b) < blocks.size(), "block >= 0 && block < GC.getCount()");
    return blocks[static_cast<size_t>(b)];
}

int R_GraphLayout::getBlockTop(int b) const { return place(b).top; }
int R_GraphLayout::getBlockBottom(int b) const { return place(b).bottom; }
int R_GraphLayout::getPlotTop(int b) const { return place(b).plotTop; }
int R_GraphLayout::getPlotBottom(int b) const { return place(b).plotBottom; }

// Rounds the offset half up, adds the base and clamps to the pixel bound. Example: base 100 with
// offset 12.5 gives 113, and with offset -12.5 gives 88.
int R_GraphLayout::toPixel(double base, double offset) {
    double v = base + std::floor(offset + 0.5);
    if (!(v > -kPixelLimit)) return -kPixelLimit;  // also NaN
    if (v > kPixelLimit) return kPixelLimit;
    return static_cast<int>(v);
}

// Example: x scale 0..10 (span 10), plot area 100..600, x = 2.5: fraction 0.25, offset 125, pixel
// 225. Values off the scale map outside the plot area.
int R_GraphLayout::xToPixel(double x) const {
    return toPixel(plotLeft, fraction(x, xMin, xSpan) * (plotRight - plotLeft));
}

// Measured up from the plot bottom, as pixels grow downwards. Example: plot area 20..220, y scale
// 0..10, y = 5: offset 100, pixel 120.
int R_GraphLayout::yToPixel(const BlockPlace& p, double y) {
    double offset = fraction(y, p.yMin, p.ySpan) * (p.plotBottom - p.plotTop);
    // plot bottom - floor(f * height + 0.5)
    int up = toPixel(0.0, offset);
    return static_cast<int>(std::clamp<int64_t>(int64_t{p.plotBottom} - up, -kPixelLimit, kPixelLimit));
}

int R_GraphLayout::yToPixel(int b, double y) const { return yToPixel(place(b), y); }

void R_GraphLayout::yToPixels(int b, const double* values, int* pixels, size_t n) const {
    const BlockPlace& p = place(b);
    for (size_t i = 0; i < n; ++i) pixels[i] = yToPixel(p, values[i]);
}

bool R_GraphLayout::isInside(int b, double x, double y) const {
    return x >= GR->getXmin() && x <= GR->getXmax() && y >= GR->getYmin(b) && y <= GR->getYmax(b);
}

bool R_GraphLayout::isInside(int b, const R_Number& x, const R_Number& y) const {
    return x.isDefined() && y.isDefined() && isInside(b, x.get(), y.get());
}

bool R_GraphLayout::clipLine(int b, double x0, double y0, double x1, double y1, int& px0, int& py0, int& px1,
                             int& py1) const {
    px0 = xToPixel(x0), py0 = yToPixel(b, y0), px1 = xToPixel(x1), py1 = yToPixel(b, y1);
    return clipMapped(b, px0, py0, px1, py1);
}

bool R_GraphLayout::clipMapped(int b, int& px0, int& py0, int& px1, int& py1) const {
    const BlockPlace& p = place(b);
    return clipPixels(plotLeft, plotRight, std::min(p.plotTop, p.plotBottom), std::max(p.plotTop, p.plotBottom),
                      px0, py0, px1, py1);
}

bool R_GraphLayout::clipLine(int b, const R_Number& x0, const R_Number& y0, const R_Number& x1,
                             const R_Number& y1, int& px0, int& py0, int& px1, int& py1) const {
    // An undefined end gives no segment and leaves the pixels untouched; tracePlot relies on this
    // to start and to break lines.
    if (!x0.isDefined() || !y0.isDefined() || !x1.isDefined() || !y1.isDefined()) return false;
    return clipLine(b, x0.get(), y0.get(), x1.get(), y1.get(), px0, py0, px1, py1);
}

namespace {

int code(int64_t v, int64_t low, int64_t high) { return v < low ? -1 : v > high ? 1 : 0; }

// a0 + (a1 - a0) * (b - b0) / (b1 - b0), truncating, in 64 bits.
int64_t interpolate(int64_t a0, int64_t a1, int64_t b0, int64_t b1, int64_t b) {
    R_REQUIRE(b1 != b0, "x1 != x0");
    // Example: a0 0, a1 100, b0 -50, b1 50, b 0 give 0 + 100 * 50 / 100 = 50.
    return a0 + (a1 - a0) * (b - b0) / (b1 - b0);
}

}  // namespace

bool R_GraphLayout::clipPixels(int64_t left, int64_t right, int64_t top, int64_t bottom, int& x0, int& y0,
                               int& x1, int& y1) {
    // A segment inside the box (the usual case) stays as it is.
    if (x0 >= left && x0 <= right && x1 >= left && x1 <= right && y0 >= top && y0 <= bottom && y1 >= top &&
        y1 <= bottom)
        return true;
    // Widened to 64 bits: coordinates within the pixel bound keep the products in interpolate()
    // within range.
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    // Each round moves one end onto an edge of the box; four rounds reach an
    // answer, more would mean the arithmetic went astray.
    for (int round = 0; round < 8; ++round) {
        int cax = code(ax, left, right), cay = code(ay, top, bottom);
        int cbx = code(bx, left, right), cby = code(by, top, bottom);
        if (cax == 0 && cay == 0 && cbx == 0 && cby == 0) {
            x0 = static_cast<int>(ax), y0 = static_cast<int>(ay), x1 = static_cast<int>(bx), y1 = static_cast<int>(by);
            return true;
        }
        // When both ends lie beyond the same edge, nothing of the segment is visible.
        if ((cax != 0 && cax == cbx) || (cay != 0 && cay == cby)) return false;
        // The end that is moved is always one outside the box, so the ends may come back in
        // swapped order.
        if (cax == 0 && cay == 0) {
            std::swap(ax, bx), std::swap(ay, by);
            std::swap(cax, cbx), std::swap(cay, cby);
        }
        // Example: box 0..100 both ways, segment (-50, 50) to (50, 50). The left end moves to (0,
        // 50), and the next round returns (0, 50) to (50, 50).
        if (cax != 0) {
            int64_t edge = cax < 0 ? left : right;
            ay = interpolate(ay, by, ax, bx, edge);
            ax = edge;
        } else {
            int64_t edge = cay > 0 ? bottom : top;
            ax = interpolate(ax, bx, ay, by, edge);
            ay = edge;
        }
    }
    return false;
}
