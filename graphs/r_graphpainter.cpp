// R_GraphPainter (see r_graphpainter.h): the drawing of a graph, layer by
// layer.
#include "r_graphpainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "r_assert.h"
#include "r_calcvalue.h"
#include "r_graphblockdata.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"
#include "r_graphlayout.h"
#include "r_graphplotcalculated.h"
#include "r_graphreference.h"
#include "r_labelareas.h"
#include "r_outputinterface.h"
#include "r_reference.h"
#include "r_variable.h"

namespace {

// Text kinds of the graph.
enum Kind {
    kXNumbers = 0,
    kYNumbers = 1,
    kCaption = 3,
    kRefLabel = 4,
    kRefLabelEmphasised = 5,
    kMarkLabel = 6,
    kMarkLabelEmphasised = 7,
    kTargetName = 8
};
// Grid and axis line styles.
enum Style { kTick = 0, kMainGrid = 2, kFineGrid = 3 };
// Alignment codes.
enum Align { kStart = 0, kEnd = 1, kCentre = 2 };

// "Name (unit)", or the name alone without a unit.
std::string captionOf(const std::string& name, const std::string& unit) {
    // Example: name "Height" with unit "cm" gives "Height (cm)".
    return unit.empty() ? name : name + " (" + unit + ")";
}

// The positions from min to max by step, the last one kept despite rounding.
template <typename Visit>
void eachStep(double min, double max, double step, Visit visit) {
    // Each position is min + i * step rather than a running sum, so rounding errors do not add up.
    // If stepCount gives 4 for 0..10 by 2.5, the positions are 0, 2.5, 5, 7.5 and 10.
    int n = R_GraphReference::stepCount(min, max, step);
    for (int i = 0; i <= n; ++i) visit(min + i * step);
}

}  // namespace

// Keeps references only, so every collaborator must outlive the painter.
R_GraphPainter::R_GraphPainter(const R_GraphContainer& container, const R_GraphReference& reference,
                               const R_GraphCalculator& calculator, const R_GraphLayout& layout,
                               const R_GraphRefLinesFormat& format, R_OutputInterface& output)
    : GC(container), GR(reference), CALC(calculator), LAYOUT(layout), FORMAT(format), OUT(output) {}

// Each stage needs the one before it to be ok: calculator, reference, layout, then the painter. A
// failure at any stage returns false before anything is drawn, and every stage lives only for this
// call. The empty check comes first because the calculator requires a container with blocks.
bool R_GraphPainter::drawGraph(const R_GraphContainer& container, const R_File& file, const R_Proband& proband,
                               const R_Number& age, const R_GraphRefLinesFormat& format, R_OutputInterface& output,
                               const char* caption) {
    if (container.getCount() <= 0) return false;
    R_GraphCalculator calculator(file, proband, age, container);
    if (!calculator.ok()) return false;
    R_GraphReference reference(container, calculator, file, proband);
    if (!reference.ok()) return false;
    R_GraphLayout layout;
    layout.setup(container, reference, calculator, format, output);
    if (!layout.ok()) return false;
    R_GraphPainter(container, reference, calculator, layout, format, output).draw(caption);
    return true;
}

void R_GraphPainter::draw(const char* caption) {
    R_REQUIRE(LAYOUT.ok(), "LAYOUT.ok()");
    // A null caption is passed on as an empty string.
    const char* text = caption ? caption : "";
    int width = LAYOUT.getPictureWidth(), height = LAYOUT.getPictureHeight();
    OUT.PictureBegin(kPictureKind, text, width, height);
    // The background is filled before any block is drawn over it.
    OUT.FillRectangle(0, 0, width - 1, height - 1, 0, -1);
    int count = GC.getCount();
    for (int b = 0; b < count; ++b)
        OUT.FillRectangle(LAYOUT.getFrameLeft(), LAYOUT.getBlockTop(b), LAYOUT.getFrameRight(),
                          LAYOUT.getBlockBottom(b), blockFill(b), b);
    // Layers go in this order so that later ones lie over earlier ones: reference bands under the
    // grid, the grid under the reference lines, frames over the grid ends, and plots last.
    for (int b = 0; b < count; ++b)
        if (showsReference(b)) drawReferenceArea(b);
    for (int b = 0; b < count; ++b) drawGrid(b);
    for (int b = 0; b < count; ++b)
        if (showsReference(b)) drawReferenceLines(b);
    drawXAxis();
    for (int b = 0; b < count; ++b) {
        drawYAxis(b);
        OUT.FrameRectangle(LAYOUT.getFrameLeft(), LAYOUT.getBlockTop(b), LAYOUT.getFrameRight(),
                           LAYOUT.getBlockBottom(b), blockFill(b), b);
    }
    for (int b = 0; b < count; ++b) drawTargets(b);
    // Secondary plots come before the primary one, so the primary lies on top.
    for (int b = 0; b < count; ++b) {
        for (int i = 0; i < CALC.getSecondaryCount(b); ++i) drawPlot(b, CALC.getSecondary(b, i), 1);
        if (CALC.isPrimaryDefined(b)) drawPlot(b, CALC.getPrimary(b), 0);
    }
    OUT.PictureEnd(kPictureKind, text);
}

// The fill code follows the block kind, with SD taking precedence over the variable's kind, in the
// same order of cases as the layout's plot height.
int R_GraphPainter::blockFill(int b) const {
    if (GC.getBlock(b).isAnalysedInSD()) return 2;
    const R_Variable& v = GR.getBlockVariable(b);
    if (v.isAnamnestic()) return 4;
    if (v.isList()) return 3;
    return 1;
}

// The same test decides the label room in R_GraphLayout::horizontal.
bool R_GraphPainter::showsReference(int b) const { return GC.getBlock(b).getRefData().isShow() && GR.isRef(b); }

// In a reversed block the items' x and y are swapped (pointOf), and reference lines are drawn as
// vertical ticks per x point.
bool R_GraphPainter::isReversed(int b) const { return GR.isVarY(b) && GR.getVarY(b).isXOfXYRef(); }

double R_GraphPainter::gridTolerance() const {
    const R_Number& precision = GR.getXvariable().getPrecision();
    // A tenth of the x variable's precision, or 0.01 when it is undefined or not positive;
    // drawGrid applies it to fine lines in both directions. Example: precision 0.1 gives 0.01.
    return precision.isDefined() && precision.get() > 0.0 ? precision.get() / 10.0 : 0.01;
}

// ---- Reference area ----

namespace {

// Lowest and highest defined line value at x point k; false when none is.
bool lineRangeAt(const R_RefData& data, int k, const R_GraphRefLinesFormat& format, double& lo, double& hi) {
    // Anamnestic data has one value per line and ignores k. The first defined value sets both lo
    // and hi.
    bool any = false;
    for (int line = 0; line < data.getLineCount(format); ++line) {
        R_Number v;
        if (data.isAnamnestic())
            data.getAnamnesticValue(line, format, v);
        else
            data.getFollowedValue(k, line, format, v);
        if (!v.isDefined()) continue;
        lo = any ? std::min(lo, v.get()) : v.get();
        hi = any ? std::max(hi, v.get()) : v.get();
        any = true;
    }
    return any;
}

}  // namespace

void R_GraphPainter::drawReferenceArea(int b) {
    const R_RefData& data = GR.getRef(b).getData();
    const R_Variable& v = GR.getBlockVariable(b);
    OUT.SetClip(LAYOUT.getFrameLeft(), LAYOUT.getBlockBottom(b), LAYOUT.getFrameRight(), LAYOUT.getBlockTop(b));
    int h = OUT.TextHeight(1);
    // A band one text line tall, centred on y and cut to the frame; nothing is drawn when it lies
    // wholly left or right of the frame.
    auto horizontalBand = [&](double y, double lo, double hi) {
        int top = LAYOUT.yToPixel(b, y) - h / 2;
        int left = std::max(LAYOUT.xToPixel(lo), LAYOUT.getFrameLeft());
        int right = std::min(LAYOUT.xToPixel(hi), LAYOUT.getFrameRight());
        if (left <= right) OUT.FillBand(left, top, top + h, right, top, top + h, 1);
    };
    double lo = 0.0, hi = 0.0;
    // An anamnestic variable shows only anamnestic data, as one band at y = 1 across the range of
    // the line values. Followed data is not drawn for it.
    if (v.isAnamnestic()) {
        if (data.isAnamnestic() && lineRangeAt(data, 0, FORMAT, lo, hi)) horizontalBand(1.0, lo, hi);
        return;
    }
    if (!data.isFollowed()) return;
    // In a reversed block each defined x point of the data gives a horizontal band at its own y,
    // spanning its line values along the x axis.
    if (isReversed(b)) {
        for (int k = 0; k < data.getXCount(); ++k)
            if (data.getX(k).isDefined() && lineRangeAt(data, k, FORMAT, lo, hi))
                horizontalBand(data.getX(k).get(), lo, hi);
        return;
    }
    drawFollowedBand(b, data);
}

// Cached by block index only. The first call for b maps every x point and every line value to
// pixels. Later calls for the same b (drawFollowedBand, then drawFollowedLine per line) return the
// table unchanged, so each call must pass that block's data.
const R_GraphPainter::RefTable& R_GraphPainter::refTable(int b, const R_RefData& data) {
    if (table_.block == b) return table_;
    int n = data.getXCount(), count = data.getLineCount(FORMAT);
    size_t size = static_cast<size_t>(n);
    table_.block = b;
    table_.xPixel.assign(size, 0);
    table_.xDefined.assign(size, 0);
    table_.lines.resize(static_cast<size_t>(count));
    for (int k = 0; k < n; ++k) {
        const R_Number& x = data.getX(k);
        if (!x.isDefined()) continue;
        table_.xDefined[static_cast<size_t>(k)] = 1;
        table_.xPixel[static_cast<size_t>(k)] = LAYOUT.xToPixel(x.get());
    }
    for (int line = 0; line < count; ++line) {
        RefLine& points = table_.lines[static_cast<size_t>(line)];
        points.defined.assign(size, 0);
        points.value.assign(size, 0.0);
        points.pixel.resize(size);
        // values_ is a buffer reused for every line.
        data.getFollowedLine(line, FORMAT, values_);
        for (size_t k = 0; k < size; ++k) {
            if (!values_[k].isDefined()) continue;
            points.defined[k] = 1;
            points.value[k] = values_[k].get();
        }
        // Every value is mapped in one loop (the undefined ones harmlessly).
        LAYOUT.yToPixels(b, points.value.data(), points.pixel.data(), size);
    }
    return table_;
}

// Joins each defined x point that has at least one defined line value to the previous such point.
// Points without one are skipped, so the band bridges over them.
void R_GraphPainter::drawFollowedBand(int b, const R_RefData& data) {
    // Each x point is mapped to pixels once and joined to the previous one.
    const RefTable& table = refTable(b, data);
    bool previous = false;
    BandEdge prev;
    for (size_t k = 0; k < table.xPixel.size(); ++k) {
        if (!table.xDefined[k]) continue;
        // The pixels of the lowest and highest defined line value at this x point.
        double lo = 0.0, hi = 0.0;
        int loPixel = 0, hiPixel = 0;
        bool any = false;
        for (const RefLine& line : table.lines) {
            if (!line.defined[k]) continue;
            double v = line.value[k];
            // Lowest and highest are chosen by value: the highest gives the edge's top and the
            // lowest gives its bottom.
            if (!any || v < lo) lo = v, loPixel = line.pixel[k];
            if (!any || v > hi) hi = v, hiPixel = line.pixel[k];
            any = true;
        }
        if (!any) continue;
        BandEdge edge{static_cast<double>(table.xPixel[k]), static_cast<double>(hiPixel),
                      static_cast<double>(loPixel)};
        if (previous) drawBand(prev, edge);
        previous = true, prev = edge;
    }
}

void R_GraphPainter::drawBand(BandEdge e0, BandEdge e1) {
    // The band is cut to the frame here, so the output never walks the
    // columns of reference data far outside the picture.
    double left = LAYOUT.getFrameLeft(), right = LAYOUT.getFrameRight();
    // Ordered by x so that the interpolation runs left to right.
    if (e0.x > e1.x) std::swap(e0, e1);
    double a = e0.x, c = e1.x;
    // Nothing is drawn when the band lies wholly outside the frame; a zero width would divide by
    // zero in at().
    if (c < left || a > right || a == c) return;
    auto at = [&](double x, double ya, double yc) { return ya + (yc - ya) * (x - a) / (c - a); };
    // Example: edges at x 90 (top 10, bottom 50) and x 130 (top 30, bottom 70), frame left 100: l
    // = 100, top 10 + 20 * 10 / 40 = 15, bottom 55.
    double l = std::max(a, left), r = std::min(c, right);
    OUT.FillBand(static_cast<int>(l), static_cast<int>(std::lround(at(l, e0.top, e1.top))),
                 static_cast<int>(std::lround(at(l, e0.bottom, e1.bottom))), static_cast<int>(r),
                 static_cast<int>(std::lround(at(r, e0.top, e1.top))),
                 static_cast<int>(std::lround(at(r, e0.bottom, e1.bottom))), 0);
}

// ---- Grid ----

void R_GraphPainter::horizontalLine(int b, double y, int style) {
    // Spans the whole frame width, beyond the plot area.
    int py = LAYOUT.yToPixel(b, y);
    OUT.RasterLine(LAYOUT.getFrameLeft(), py, LAYOUT.getFrameRight(), py, style);
}

void R_GraphPainter::drawGrid(int b) {
    const R_GraphBlockData& block = GC.getBlock(b);
    const R_Variable& v = GR.getBlockVariable(b);
    double tolerance = gridTolerance();
    int top = LAYOUT.getBlockTop(b), bottom = LAYOUT.getBlockBottom(b);
    // A fine position within the tolerance of a main position (on either side,
    // as rounding may leave it just below) gets no fine line.
    auto offMain = [tolerance](double offset, double step) {
        // Example: offset 5, step 2.5. fmod may give 2.4999999, so step - rest lies within the
        // tolerance and no fine line is drawn at this main position.
        double rest = std::fmod(offset, step);
        return rest > tolerance && step - rest > tolerance;
    };
    double xmin = GR.getXmin(), xmax = GR.getXmax(), xstep = GR.getXstep();
    // Fine x lines come first so that main lines lie over them.
    if (GR.isXsmall())
        eachStep(xmin, xmax, GR.getXsmall(), [&](double x) {
            if (!offMain(x - xmin, xstep)) return;
            int px = LAYOUT.xToPixel(x);
            OUT.RasterLine(px, top, px, bottom, kFineGrid);
        });
    eachStep(xmin, xmax, xstep, [&](double x) {
        int px = LAYOUT.xToPixel(x);
        OUT.RasterLine(px, top, px, bottom, kMainGrid);
    });
    double ymin = GR.getYmin(b), ymax = GR.getYmax(b), ystep = GR.getYstep(b);
    if (block.isAnalysedInSD()) {
        // In an SD block every step line is fine except the zero line, which is main, and no
        // further y lines follow.
        eachStep(ymin, ymax, ystep,
                 [&](double y) { horizontalLine(b, y, std::fabs(y) < 1e-9 ? kMainGrid : kFineGrid); });
        return;
    }
    // Anamnestic and list blocks have no horizontal grid lines.
    if (v.isAnamnestic() || v.isList()) return;
    if (GR.isYsmall(b))
        eachStep(ymin, ymax, GR.getYsmall(b), [&](double y) {
            if (offMain(y - ymin, ystep)) horizontalLine(b, y, kFineGrid);
        });
    eachStep(ymin, ymax, ystep, [&](double y) { horizontalLine(b, y, kMainGrid); });
}

// ---- Reference lines ----

void R_GraphPainter::drawReferenceLines(int b) {
    const R_RefData& data = GR.getRef(b).getData();
    const R_Variable& v = GR.getBlockVariable(b);
    int count = data.getLineCount(FORMAT);
    // Shared by all lines of the block, so no label covers another.
    R_LabelAreas labels(count);
    // No label lies over the child's lines and marks, drawn later.
    avoidPlots(b, labels);
    // Three passes by line style, style 2 being the emphasised one. Emphasised lines are drawn
    // last, over the others, and earlier styles claim label places first.
    for (int style = 0; style <= 2; ++style) {
        bool emphasised = style == 2;
        for (int line = 0; line < count; ++line) {
            if (data.getLineStyle(line, FORMAT) != style) continue;
            if (v.isAnamnestic()) {
                if (data.isAnamnestic()) drawAnamnesticLine(b, data, line, emphasised, labels);
            } else if (!data.isFollowed()) {
                continue;
            } else if (isReversed(b)) {
                drawReversedLine(b, data, line, emphasised, labels);
            } else {
                drawFollowedLine(b, data, line, emphasised, labels);
            }
        }
    }
}

void R_GraphPainter::drawFollowedLine(int b, const R_RefData& data, int line, bool emphasised,
                                      R_LabelAreas& labels) {
    // anchor marks whether any piece was visible; ax and ay hold the right end of the last visible
    // piece, where the label goes.
    bool previous = false, anchor = false;
    int px = 0, py = 0;  // the previous point in pixels
    int ax = 0, ay = 0;
    // Every x point takes part, the first one included, so the line starts
    // where the reference data starts. Each point is mapped to pixels once.
    const RefTable& table = refTable(b, data);
    const RefLine& points = table.lines[static_cast<size_t>(line)];
    for (size_t k = 0; k < table.xPixel.size(); ++k) {
        if (!table.xDefined[k] || !points.defined[k]) continue;
        int cx = table.xPixel[k], cy = points.pixel[k];
        // Copies, because clipMapped overwrites its arguments.
        int x0 = px, y0 = py, x1 = cx, y1 = cy;
        // The first defined point only becomes the previous one, so no segment is drawn yet.
        if (previous && LAYOUT.clipMapped(b, x0, y0, x1, y1)) {
            OUT.RefLine(x0, y0, x1, y1, emphasised ? 1 : 0);
            if (x1 > x0)
                ax = x1, ay = y1;
            else
                ax = x0, ay = y0;
            anchor = true;
        }
        // Undefined points leave previous as it was, so the line bridges them.
        previous = true, px = cx, py = cy;
    }
    if (!anchor) return;
    int top = LAYOUT.getBlockTop(b), bottom = LAYOUT.getBlockBottom(b);
    // Vertical alignment is kEnd when the anchor lies at or below the block bottom, kStart when at
    // or above the block top, and kCentre otherwise. Only kCentre lets placeLineLabel shift the
    // label.
    int valign = ay >= bottom ? kEnd : ay <= top ? kStart : kCentre;
    int kind = emphasised ? kRefLabelEmphasised : kRefLabel;
    placeLineLabel(b, ax + LAYOUT.getLabelGap(), ay, valign, kind, data.getLineLabel(line, FORMAT), labels);
}

void R_GraphPainter::placeLineLabel(int b, int x, int y, int valign, int kind, const char* label,
                                    R_LabelAreas& labels) {
    // A label that would cover an earlier label is left out; one that would
    // cover the child's plot (a line ending within the plot area) moves up or
    // down by up to two thirds of a line, as long as it stays in the block.
    int step = std::max(OUT.TextHeight(kind) / 3, 1), h = OUT.TextHeight(kind) / 2;
    int top = LAYOUT.getBlockTop(b), bottom = LAYOUT.getBlockBottom(b);
    // Example: text height 12 gives step 4 and half height 6; at y = 100 the tries are 100, 96,
    // 104, 92 and 108.
    for (int shift : {0, -step, step, -2 * step, 2 * step}) {
        int at = y + shift;
        // Shifts apply only to centred labels, and only while the label's half height stays
        // between block top and bottom.
        if (shift != 0 && (valign != kCentre || at - h < top || at + h > bottom)) continue;
        R_LabelAreas::Place place = labels.check(x, at, label, OUT, kind, kStart, valign);
        // An earlier label at the unshifted place ends the search; any other obstacle moves on to
        // the next shift.
        if (place == R_LabelAreas::Place::kOverLabel && shift == 0) return;
        if (place != R_LabelAreas::Place::kFree) continue;
        // The place is recorded before drawing so that later labels avoid it.
        labels.tryAdd(x, at, label, OUT, kind, kStart, valign);
        OUT.DrawText(x, at, valign, kStart, kind, label);
        return;
    }
}

void R_GraphPainter::drawAnamnesticLine(int b, const R_RefData& data, int line, bool emphasised,
                                        R_LabelAreas& labels) {
    R_Number value;
    data.getAnamnesticValue(line, FORMAT, value);
    // This is also false for an undefined value, so value.get() below is reached only when the
    // value is defined.
    if (!LAYOUT.isInside(b, value, R_Number(1.0))) return;
    int h = OUT.TextHeight(1) / 2;
    int px = LAYOUT.xToPixel(value.get()), py = LAYOUT.yToPixel(b, 1.0);
    // A tick one text line tall, centred on y = 1 at the value's x. Its label goes centred just
    // below, and only where it meets no earlier area.
    OUT.RefLine(px, py - h, px, py + h, emphasised ? 1 : 0);
    int kind = emphasised ? kMarkLabelEmphasised : kMarkLabel;
    const char* label = data.getLineLabel(line, FORMAT);
    if (labels.tryAdd(px, py + h, label, OUT, kind, kCentre, kStart))
        OUT.DrawText(px, py + h, kStart, kCentre, kind, label);
}

// Each defined x point gives a tick at (value, x), with the axes swapped. The label goes under the
// point lowest on screen (largest y pixel, the first among equals), and only when that point lies
// within the scales.
void R_GraphPainter::drawReversedLine(int b, const R_RefData& data, int line, bool emphasised,
                                      R_LabelAreas& labels) {
    int h = OUT.TextHeight(1) / 2;
    bool anchor = false, anchorInside = false;
    int ax = 0, ay = 0;
    for (int k = 0; k < data.getXCount(); ++k) {
        R_Number value;
        data.getFollowedValue(k, line, FORMAT, value);
        const R_Number& x = data.getX(k);
        if (!x.isDefined() || !value.isDefined()) continue;
        int px = LAYOUT.xToPixel(value.get()), py = LAYOUT.yToPixel(b, x.get());
        bool inside = LAYOUT.isInside(b, value, x);
        // Ticks outside the scales are not drawn, but their points still compete for the label.
        if (inside) OUT.RefLine(px, py - h, px, py + h, emphasised ? 1 : 0);
        if (!anchor || py > ay) ax = px, ay = py, anchorInside = inside, anchor = true;
    }
    if (!anchor || !anchorInside) return;
    int kind = emphasised ? kMarkLabelEmphasised : kMarkLabel;
    const char* label = data.getLineLabel(line, FORMAT);
    if (labels.tryAdd(ax, ay + h, label, OUT, kind, kCentre, kStart))
        OUT.DrawText(ax, ay + h, kStart, kCentre, kind, label);
}

// ---- Axes ----

void R_GraphPainter::drawXAxis() {
    // Runs along the bottom of the last block, with ticks reaching t above and below it. Numbers
    // hang below and are left out where they would overlap an earlier one, but the tick is drawn
    // anyway.
    int y0 = LAYOUT.getBlockBottom(GC.getCount() - 1);
    int t = OUT.VerticalMetric(0) / 2;
    const R_Variable& xv = GR.getXvariable();
    R_LabelAreas labels(GR.getXstepCount() + 1);
    eachStep(GR.getXmin(), GR.getXmax(), GR.getXstep(), [&](double x) {
        int px = LAYOUT.xToPixel(x);
        std::string text = GR.xAxisText(x);
        if (labels.tryAdd(px, y0 + t, text.c_str(), OUT, kXNumbers, kCentre, kStart))
            OUT.DrawText(px, y0 + t, kStart, kCentre, kXNumbers, text.c_str());
        OUT.RasterLine(px, y0 - t, px, y0 + t, kTick);
    });
    std::string caption = captionOf(xv.getName().str(), xv.getUnit().str());
    // The caption is aligned to end at the frame's right edge, just above the axis.
    OUT.DrawText(LAYOUT.getFrameRight(), y0 - t, kEnd, kEnd, kCaption, caption.c_str());
}

void R_GraphPainter::drawYAxis(int b) {
    const R_GraphBlockData& block = GC.getBlock(b);
    bool sd = block.isAnalysedInSD();
    bool anamnestic = GR.getBlockVariable(b).isAnamnestic();
    int t = OUT.HorizontalMetric(2) / 2;
    int left = LAYOUT.getFrameLeft();
    R_LabelAreas labels(GR.getYstepCount(b) + 1);
    eachStep(GR.getYmin(b), GR.getYmax(b), GR.getYstep(b), [&](double y) {
        // Anamnestic blocks get no y numbers or ticks, as the layout measured none.
        if (anamnestic) return;
        int py = LAYOUT.yToPixel(b, y);
        std::string text = GR.yAxisText(b, y);
        if (labels.tryAdd(left - t, py, text.c_str(), OUT, kYNumbers, kEnd, kCentre))
            OUT.DrawText(left - t, py, kCentre, kEnd, kYNumbers, text.c_str());
        OUT.RasterLine(left - t, py, left + t, py, kTick);
    });
    std::string caption;
    // The caption is the y variable's name and unit. For an SD block without one, it is the block
    // variable's name with the output's SD suffix in place of the unit; otherwise there is none.
    if (GR.isVarY(b)) {
        caption = captionOf(GR.getVarY(b).getName().str(), GR.getVarY(b).getUnit().str());
    } else if (sd) {
        const char* append = OUT.SDAppend(0);
        caption = captionOf(GR.getBlockVariable(b).getName().str(), append ? append : "");
    }
    if (!caption.empty()) OUT.DrawText(left + t, LAYOUT.getBlockTop(b), kStart, kStart, kCaption, caption.c_str());
}

// ---- Targets and plots ----

void R_GraphPainter::drawTargets(int b) {
    const R_GraphBlockData& block = GC.getBlock(b);
    int g = OUT.HorizontalMetric(3);
    int x = LAYOUT.getFrameRight() + g;
    int py[R_graphBlockTargetCount] = {0, 0, 0};
    bool shown[R_graphBlockTargetCount] = {false, false, false};
    for (int t = 0; t < R_graphBlockTargetCount; ++t) {
        const R_Number& value = CALC.getTarget(b, t);
        // A target beyond the block's y scale has no place beside it: its mark
        // would lie over other blocks or outside the picture.
        if (!value.isDefined() || value.get() < GR.getYmin(b) || value.get() > GR.getYmax(b)) continue;
        shown[t] = true;
        py[t] = LAYOUT.yToPixel(b, value.get());
        OUT.DrawText(x, py[t], kCentre, kStart, kTargetName, block.getTarget(t).getName().c_str());
    }
    // Target 0 is drawn as a bar of one point; targets 1 and 2 form one bar between them, only
    // when both are shown. Both bars sit halfway in the gap between the frame and the names.
    if (shown[0]) OUT.ErrorBar(LAYOUT.getFrameRight() + g / 2, py[0], py[0], 1);
    if (shown[1] && shown[2]) OUT.ErrorBar(LAYOUT.getFrameRight() + g / 2, py[1], py[2], 0);
}

// In a reversed block the item's x becomes the graph's y, and the item's y becomes the graph's x.
void R_GraphPainter::pointOf(int b, const R_CalcValue& value, int index, R_Number& x, R_Number& y) const {
    const R_CalcItem& item = value.getItem(index);
    x = item.x, y = item.y;
    if (isReversed(b)) std::swap(x, y);
}

// Shared by drawPlot and avoidPlots, so labels avoid exactly the pixels that are drawn.
void R_GraphPainter::tracePlot(int b, const R_GraphPlotCalculated& plot, PlotMarks& marks) const {
    if (!plot.isDefined()) return;
    if (plot.isScalar()) {
        const R_Number& x = plot.getScalar();
        // A scalar plot is marked only in anamnestic blocks, at its value on y = 1.
        if (GR.getBlockVariable(b).isAnamnestic() && LAYOUT.isInside(b, x, R_Number(1.0)))
            marks.marker(LAYOUT.xToPixel(x.get()), LAYOUT.yToPixel(b, 1.0));
        return;
    }
    int n = plot.getN();
    if (plot.getDefinition().isConnect()) {
        R_Number px, py;
        // px and py start undefined, so the first item gives no segment. An undefined item breaks
        // the line, because clipLine is then false.
        for (int i = 0; i < n; ++i) {
            R_Number x, y;
            pointOf(b, plot, i, x, y);
            int x0, y0, x1, y1;
            if (LAYOUT.clipLine(b, px, py, x, y, x0, y0, x1, y1)) marks.line(x0, y0, x1, y1);
            px = x, py = y;
        }
    }
    if (!plot.getDefinition().isMarks()) return;
    const R_CalcValue* arrow = plot.hasArrow() ? &plot.getArrow() : nullptr;
    for (int i = 0; i < n; ++i) {
        R_Number x, y;
        pointOf(b, plot, i, x, y);
        if (!x.isDefined() || !y.isDefined()) continue;
        if (arrow && i < arrow->getN()) {
            R_Number ax, ay;
            pointOf(b, *arrow, i, ax, ay);
            int x0, y0, x1, y1;
            // The shaft is cut at the plot box when its point lies outside;
            // the head, inside, stays where it is.
            if (LAYOUT.isInside(b, ax, ay) && LAYOUT.clipLine(b, x, y, ax, ay, x0, y0, x1, y1)) {
                int hx = LAYOUT.xToPixel(ax.get()), hy = LAYOUT.yToPixel(b, ay.get());
                // clipPixels may hand the ends back swapped, so the end equal to the head's pixel
                // is sought, and the arrow always points to the head.
                if ((x0 != hx || y0 != hy) && x1 == hx && y1 == hy)
                    marks.arrow(x0, y0, x1, y1);
                else
                    marks.arrow(x1, y1, x0, y0);
            }
        }
        // Markers are drawn only for items within both scales.
        if (LAYOUT.isInside(b, x, y)) marks.marker(LAYOUT.xToPixel(x.get()), LAYOUT.yToPixel(b, y.get()));
    }
}

void R_GraphPainter::drawPlot(int b, const R_GraphPlotCalculated& plot, int secondary) {
    // Forwards to the output, passing 0 for the primary plot or 1 for a secondary one, together
    // with the definition's small flag.
    struct Draw : PlotMarks {
        R_OutputInterface& out;
        int which, small;
        Draw(R_OutputInterface& o, int w, int s) : out(o), which(w), small(s) {}
        void line(int x0, int y0, int x1, int y1) override { out.DataLine(x0, y0, x1, y1, which); }
        void arrow(int x0, int y0, int x1, int y1) override { out.Arrow(x0, y0, x1, y1, which); }
        void marker(int x, int y) override { out.Marker(x, y, which, small); }
    } draw(OUT, secondary, plot.getDefinition().isSmall() ? 1 : 0);
    tracePlot(b, plot, draw);
}

void R_GraphPainter::avoidPlots(int b, R_LabelAreas& labels) const {
    // A mark reaches half its width round its point; an arrow's head lies
    // within as much of its tip.
    struct Avoid : PlotMarks {
        R_LabelAreas& labels;
        int r;
        Avoid(R_LabelAreas& l, int radius) : labels(l), r(radius) {}
        void line(int x0, int y0, int x1, int y1) override { labels.avoidSegment(x0, y0, x1, y1); }
        void arrow(int x0, int y0, int x1, int y1) override {
            labels.avoidSegment(x0, y0, x1, y1);
            // The head lies at the tip, so it is avoided like a mark.
            marker(x1, y1);
        }
        void marker(int x, int y) override { labels.avoidBox(x - r, y - r, x + r, y + r); }
    } avoid(labels, LAYOUT.getMarkRadius());
    // Only this block's plots are avoided, as its labels stay within the block.
    for (int i = 0; i < CALC.getSecondaryCount(b); ++i) tracePlot(b, CALC.getSecondary(b, i), avoid);
    if (CALC.isPrimaryDefined(b)) tracePlot(b, CALC.getPrimary(b), avoid);
}
