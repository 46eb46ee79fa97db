// R_GraphReference (see r_graphreference.h): choosing the variables,
// references and scales of a graph.
#include "r_graphreference.h"

#include <cmath>
#include <utility>

#include "r_assert.h"
#include "r_file.h"
#include "r_graphblockdata.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"
#include "r_granularity.h"
#include "r_interval.h"
#include "r_proband.h"
#include "r_reference.h"
#include "r_variable.h"

namespace {

// Forgives the rounding of decimal steps in floor and ceil of step ratios.
constexpr double kRatioSlack = 1e-9;

R_GraphReference::Scale makeScale(const R_Number& min, const R_Number& max, const R_Number& step,
                                  const R_Number& small) {
    return R_GraphReference::Scale{min, max, step, small};
}

// A zero, negative or NaN step fails the first test, so a scale with such a step is never
// complete; otherwise span / step may not exceed kMaxAxisSteps.
bool fewEnoughSteps(double span, const R_Number& step) {
    return step.get() > 0.0 && span / step.get() <= R_Granularity::kMaxAxisSteps;
}

}  // namespace

bool R_GraphReference::Scale::isComplete() const {
    if (!min.isDefined() || !max.isDefined() || !step.isDefined()) return false;
    double span = max.get() - min.get();
    // The negated test also rejects a NaN span, and span < step rejects a scale shorter than one
    // main step, such as 0..0.5 by 1.
    if (!(span > 0.0) || span < step.get() || !fewEnoughSteps(span, step)) return false;
    // The fine step is optional: an undefined one passes, a defined one must fit in the span and
    // obey the same step bound.
    return !small.isDefined() || (span >= small.get() && fewEnoughSteps(span, small));
}

int R_GraphReference::stepCount(double min, double max, double step) {
    double ratio = (max - min) / step;
    // A negative, NaN or too large ratio gives 0 rather than an overflowing cast; a zero step
    // makes the ratio infinite or NaN and lands here.
    if (!(ratio >= 0.0) || ratio > R_Granularity::kMaxAxisSteps) return 0;
    // The 1e-7 margin keeps a ratio that falls just short of a whole number, such as 9.9999999,
    // from flooring to one step less.
    return static_cast<int>(std::floor(ratio + 1e-7));
}

std::string R_GraphReference::axisText(double value, double min, double step) {
    int decimals = 0;
    auto whole = [&decimals](double v) {
        double scaled = v * std::pow(10.0, decimals);
        return std::fabs(scaled - std::round(scaled)) < 1e-6;
    };
    while (decimals < 4 && !(whole(min) && whole(step))) ++decimals;
    double scale = std::pow(10.0, decimals);
    // Rounded to the decimals shown, so that no "-0" is written.
    double rounded = std::round(value * scale) / scale;
    // A negative zero compares equal to 0.0, so this assignment swaps it for a positive one; for
    // example -0.00001 at 1 decimal rounds to -0.0.
    if (rounded == 0.0) rounded = 0.0;
    return R_Number(rounded).formatDigits(decimals);
}

std::string R_GraphReference::xAxisText(double x) const {
    const R_Variable& v = getXvariable();
    // getXvariable requires success, so this and the axisText path may be used only on a graph
    // that is ok().
    if (v.isList()) return v.formatValue(R_Number(x), false);
    return axisText(x, getXmin(), getXstep());
}

std::string R_GraphReference::yAxisText(int b, double y) const {
    // SD blocks are tested before the y variable because yVariableOf gives them -1, which would
    // otherwise yield the empty text.
    if (block(b).isAnalysedInSD()) return axisText(y, getYmin(b), getYstep(b));
    if (!isVarY(b)) return std::string();
    const R_Variable& v = getVarY(b);
    if (v.isList()) return v.formatValue(R_Number(y), false);
    return axisText(y, getYmin(b), getYstep(b));
}

R_GraphReference::R_GraphReference(const R_GraphContainer& container, const R_GraphCalculator& calc,
                                   const R_File& kb, const R_Proband& proband)
    : GC(container), file(kb) {
    // data is sized before any early return, so record(b) stays in range even when construction
    // fails and success stays false.
    data.resize(static_cast<size_t>(GC.getCount()));
    // A block read from a damaged binary file may name no variable.
    for (int b = 0; b < GC.getCount(); ++b)
        if (variableIndex(block(b).getVar()) < 0) return;
    // Y variables and references are found for every block first because computeScales reads both.
    for (int b = 0; b < GC.getCount(); ++b) {
        data[static_cast<size_t>(b)].yVariable = yVariableOf(b);
        data[static_cast<size_t>(b)].reference = referenceOf(b, calc, proband);
    }
    // The x variable comes from the first block, in the container's order, that yields one;
    // anamnestic blocks and list blocks that are neither end of their pair give -1 and pass to the
    // next.
    for (int rank = 0; rank < GC.getCount() && x_variable < 0; ++rank) x_variable = xVariableOf(GC.getOrdered(rank));
    if (x_variable < 0) return;
    // X is shared: the first block in order whose computation completes it fixes it. Each try also
    // sets that block's Y, which the next loop keeps when already complete.
    for (int rank = 0; rank < GC.getCount() && !X.isComplete(); ++rank) computeScales(GC.getOrdered(rank), true, calc);
    if (!X.isComplete()) return;
    // The remaining y scales are computed with withX false, so chooseVariant measures their
    // variants against the now complete X.
    for (int b = 0; b < GC.getCount(); ++b)
        if (!data[static_cast<size_t>(b)].Y.isComplete()) computeScales(b, false, calc);
    // Anamnestic blocks are exempt because their 1..1 scale has no span and can never be complete.
    for (int b = 0; b < GC.getCount(); ++b)
        if (!variable(b).isAnamnestic() && !data[static_cast<size_t>(b)].Y.isComplete()) return;
    success = true;
}

const R_GraphBlockData& R_GraphReference::block(int b) const { return GC.getBlock(b); }

const R_Variable& R_GraphReference::variable(int b) const { return file.getVariable(block(b).getVar()); }

// Maps any index outside the file's variables, negatives included, to -1, so callers need test
// only for < 0.
int R_GraphReference::variableIndex(int index) const {
    return index >= 0 && index < file.getStatistics().getVarCount() ? index : -1;
}

int R_GraphReference::xVariableOf(int b) const {
    const R_Variable& v = variable(b);
    const R_XYVar& xy = v.getXYRef();
    if (v.isAnamnestic()) return -1;
    if (!v.isList()) return variableIndex(xy.getX());
    // A list variable that is the reference's x is drawn on the graph's y axis, so the graph's x
    // axis carries the reference's y; a list that is the reference's y is the reverse.
    if (v.isXOfXYRef()) return variableIndex(xy.getY());
    if (v.isYOfXYRef()) return variableIndex(xy.getX());
    return -1;
}

int R_GraphReference::yVariableOf(int b) const {
    // An SD block draws SD units, not a variable, so it has no y variable and no reference.
    if (block(b).isAnalysedInSD()) return -1;
    const R_Variable& v = variable(b);
    const R_XYVar& xy = v.getXYRef();
    if (v.isAnamnestic()) return variableIndex(xy.getA());
    if (!v.isList()) return variableIndex(xy.getY());
    if (v.isXOfXYRef()) return variableIndex(xy.getX());
    if (v.isYOfXYRef()) return variableIndex(xy.getY());
    return -1;
}

int R_GraphReference::referenceOf(int b, const R_GraphCalculator& calc, const R_Proband& proband) const {
    const R_GraphBlockData& blk = block(b);
    if (blk.isAnalysedInSD()) return -1;
    const R_GraphRefData& item = blk.getRefData();
    int sex = -1;
    // A fixed sex on the item wins over the child's; with neither known, no reference is chosen.
    if (item.hasSex())
        sex = item.getSex();
    else if (proband.isSexDefined())
        sex = proband.getSex();
    else
        return -1;
    const R_Variable& v = variable(b);
    const R_XYVar& xy = v.getXYRef();
    int found = -1;
    // A fixed age picks the reference directly; otherwise, when the child's sex is known, the
    // reference must strictly cover the age range of the block's computed values.
    if (item.getAge().isDefined()) {
        found = file.findReference(sex, item.getAge(), xy);
    } else if (proband.isSexDefined()) {
        R_Number lo, hi;
        calc.getValueRange(R_GraphCalculator::kCellAge, b, lo, hi);
        found = file.findReferenceStrict(sex, R_Interval(lo, hi), xy);
    }
    // When both searches fail, a last search is made with an undefined age.
    if (found < 0) found = file.findReference(sex, R_Number(), xy);
    if (found < 0) return -1;
    const R_RefData& refData = file.getReference(found).getData();
    // A reference and a variable of opposite kinds, anamnestic against followed, do not match, so
    // the block gets no reference.
    if ((refData.isAnamnestic() && v.isFollowed()) || (refData.isFollowed() && v.isAnamnestic())) return -1;
    return found;
}

R_GraphReference::Scale R_GraphReference::automaticScale(double lo, double hi, int k) const {
    if (hi < lo) std::swap(lo, hi);
    double m = 5.0;
    if (k >= 0) {
        const R_Number& precision = file.getVariable(k).getPrecision();
        // A precision of 0 would leave a single point without any span.
        if (precision.isDefined() && precision.get() > 0.0) m = 10.0 * precision.get();
    }
    // A span under m is widened by m on each side: a single value 7 with no precision becomes
    // 2..12, giving step 2 and the scale 2..12.
    if (hi - lo < m) lo -= m, hi += m;
    double raw = (hi - lo) / 5.0;
    // NaN or infinite input gives an empty Scale, which is never complete.
    if (!std::isfinite(raw) || !(raw > 0.0)) return Scale{};
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double r = raw / mag;
    // Worked case: lo 3, hi 17 gives raw 2.8, mag 1, factor 2, so step 2; min = floor(1.5)·2 = 2,
    // n = ceil(7.5) = 8, max 18.
    double factor = r <= 1.5 ? 1.0 : r <= 3.5 ? 2.0 : r <= 7.5 ? 5.0 : 10.0;
    double step = factor * mag;
    double min = std::floor(lo / step + kRatioSlack) * step;
    double n = std::ceil((hi - min) / step - kRatioSlack);
    return Scale{R_Number(min), R_Number(min + n * step), R_Number(step), R_Number()};
}

void R_GraphReference::listScale(int b) {
    const R_Interval& interval = variable(b).getInterval();
    // A list variable's scale runs over its own interval in steps of 1 with no fine step, even
    // when a reference variant was applied.
    data[static_cast<size_t>(b)].Y = makeScale(interval.getMin(), interval.getMax(), R_Number(1.0), R_Number());
}

void R_GraphReference::computeScales(int b, bool withX, const R_GraphCalculator& calc) {
    const R_GraphBlockData& blk = block(b);
    const R_Variable& v = variable(b);
    Scale& Y = data[static_cast<size_t>(b)].Y;
    R_Number lo, hi;
    // range tells whether the calculator found y values for the block; lo and hi are read only
    // when it did.
    bool range = calc.getValueRange(R_GraphCalculator::kCellY, b, lo, hi);
    if (blk.isAnalysedInSD()) {
        double r = 6.0;
        if (!range) {
            r = 2.0;
        } else {
            // The SD scale is the smallest of ±2..±5 that holds every value, ±6 when none does, ±2
            // with no values: values in -2.4..1.1 give -3..3.
            for (double c : {2.0, 3.0, 4.0, 5.0})
                if (hi.get() <= c && lo.get() >= -c) {
                    r = c;
                    break;
                }
        }
        Y = makeScale(R_Number(-r), R_Number(r), R_Number(1.0), R_Number());
        // An SD block sets X from the calculator's whole x range, and only while X is still
        // incomplete.
        if (withX && !X.isComplete() && calc.isXRange())
            X = automaticScale(calc.getXLowest().get(), calc.getXHighest().get(), x_variable);
        return;
    }
    if (v.isAnamnestic()) {
        Y = makeScale(R_Number(1.0), R_Number(1.0), R_Number(1.0), R_Number());
        return;
    }
    // A variant of the block's reference is preferred; chooseVariant returns -1 when none fits,
    // which falls through to the automatic scales.
    int g = isRef(b) ? chooseVariant(b, withX, calc) : -1;
    if (g >= 0) {
        applyVariant(g, withX, b);
        return;
    }
    if (withX) {
        // For a list that is the reference's x, the graph's x axis shows the block's y-cell
        // values, so X is built from that value range.
        if (v.isList() && v.isXOfXYRef()) {
            if (range) X = automaticScale(lo.get(), hi.get(), x_variable);
        } else if (calc.isXRange()) {
            X = automaticScale(calc.getXLowest().get(), calc.getXHighest().get(), x_variable);
        }
    }
    if (v.isList())
        listScale(b);
    else if (range)
        Y = automaticScale(lo.get(), hi.get(), data[static_cast<size_t>(b)].yVariable);
}

void R_GraphReference::applyVariant(int g, bool withX, int b) {
    const R_Granularity& variant = getRef(b).getVariant(g);
    const R_Variable& v = variable(b);
    if (withX) {
        // As in xVariableOf, the axes swap for a list that is the reference's x: the variant's y
        // limits become the graph's x scale.
        if (v.isList() && v.isXOfXYRef()) {
            if (variant.isYComplete())
                X = makeScale(variant.yFrom(), variant.yTo(), variant.yStep(), variant.ySmall());
        } else if (variant.isXComplete()) {
            X = makeScale(variant.xFrom(), variant.xTo(), variant.xStep(), variant.xSmall());
        }
    }
    // Incomplete variant limits leave a scale untouched; the constructor's completeness checks
    // then decide success.
    if (v.isList())
        listScale(b);
    else if (variant.isYComplete())
        data[static_cast<size_t>(b)].Y = makeScale(variant.yFrom(), variant.yTo(), variant.yStep(), variant.ySmall());
}

namespace {

// Complete items of value whose point lies outside the rectangle (border inside).
int missedPoints(const R_CalcValue& value, double x0, double x1, double y0, double y1) {
    int missed = 0;
    for (int i = 0; i < value.getN(); ++i) {
        const R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        double x = item.x.get(), y = item.y.get();
        if (x < x0 || x > x1 || y < y0 || y > y1) ++missed;
    }
    return missed;
}

}  // namespace

int R_GraphReference::chooseVariant(int b, bool xFromVariant, const R_GraphCalculator& calc) const {
    R_REQUIRE(isRef(b), "isRef(block)");
    const R_Reference& ref = getRef(b);
    const R_GraphRefData& item = block(b).getRefData();
    const R_Variable& v = variable(b);
    if (item.isRangeX()) {
        // A fixed x range picks the variant covering it on the reference axis that the graph's x
        // shows; a variable that is neither end of its pair gets no variant.
        if (v.isXOfXYRef()) return ref.findVariantCoveringY(item.getXFrom(), item.getXTo());
        if (v.isYOfXYRef()) return ref.findVariantCoveringX(item.getXFrom(), item.getXTo());
        return -1;
    }
    // Without the child's primary values there is nothing to fit, so the reference's default
    // variant is used.
    if (!calc.isPrimaryDefined(b)) return ref.getDefaultVariant();
    const R_GraphPlotCalculated& primary = calc.getPrimary(b);
    int best = -1;
    int min_missed_points = 0;
    double min_area_size = 0.0;
    for (int g = 0; g < ref.getVariantCount(); ++g) {
        const R_Granularity& variant = ref.getVariant(g);
        double x0, x1;
        // While X is still being chosen, each variant is tested against its own x limits;
        // afterwards it is tested against the shared X.
        if (xFromVariant) {
            if (!variant.isXComplete()) continue;
            x0 = variant.xFrom().get(), x1 = variant.xTo().get();
        } else {
            if (!X.min.isDefined() || !X.max.isDefined()) continue;
            x0 = X.min.get(), x1 = X.max.get();
        }
        if (!variant.isYComplete()) continue;
        double y0 = variant.yFrom().get(), y1 = variant.yTo().get();
        double area = (x1 - x0) * (y1 - y0);
        int missed = missedPoints(primary, x0, x1, y0, y1);
        if (primary.hasArrow()) missed += missedPoints(primary.getArrow(), x0, x1, y0, y1);
        // Fewest points outside wins, and a tie goes to the smaller area: 2 missed in area 100
        // beats 2 missed in 150 but loses to 1 missed in 400. A full tie keeps the earlier
        // variant.
        if (best < 0 || missed < min_missed_points || (missed == min_missed_points && area < min_area_size)) {
            best = g;
            min_missed_points = missed;
            min_area_size = area;
        }
    }
    return best;
}

const R_GraphReference::BlockData& R_GraphReference::record(int b) const {
    R_REQUIRE(b >= 0 && b < GC.getCount(), "block >= 0 && block < GC.getCount()");
    return data[static_cast<size_t>(b)];
}

double R_GraphReference::getXsmall() const {
    R_REQUIRE(isXsmall(), "isXsmall()");
    return X.small.get();
}

int R_GraphReference::getXstepCount() const { return stepCount(getXmin(), getXmax(), getXstep()); }

double R_GraphReference::getXfraction(double x) const {
    double span = getXmax() - getXmin();
    // A zero span maps every x to 0 instead of dividing by zero.
    return span == 0.0 ? 0.0 : (x - getXmin()) / span;
}

double R_GraphReference::getYmin(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success && r.Y.min.isDefined(), "success && data[block]->Y_min.isDefined()");
    return r.Y.min.get();
}

double R_GraphReference::getYmax(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success && r.Y.max.isDefined(), "success && data[block]->Y_max.isDefined()");
    return r.Y.max.get();
}

const R_Number& R_GraphReference::getYminNumber(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success, "success");
    return r.Y.min;
}

const R_Number& R_GraphReference::getYmaxNumber(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success, "success");
    return r.Y.max;
}

double R_GraphReference::getYstep(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success && r.Y.step.isDefined(), "success && data[block]->Y_step.isDefined()");
    return r.Y.step.get();
}

bool R_GraphReference::isYsmall(int b) const {
    const BlockData& r = record(b);
    R_REQUIRE(success, "success");
    return r.Y.small.isDefined();
}

double R_GraphReference::getYsmall(int b) const {
    R_REQUIRE(isYsmall(b), "isYsmall(block)");
    return record(b).Y.small.get();
}

int R_GraphReference::getYstepCount(int b) const { return stepCount(getYmin(b), getYmax(b), getYstep(b)); }

double R_GraphReference::getYfraction(int b, double y) const {
    double span = getYmax(b) - getYmin(b);
    // An anamnestic block has no span: its one value sits at f = 0.
    return span == 0.0 ? 0.0 : (y - getYmin(b)) / span;
}

const R_GraphReference::Scale& R_GraphReference::getYScale(int b) const { return record(b).Y; }

const R_Variable& R_GraphReference::getBlockVariable(int b) const {
    // Called only for its range check on b.
    record(b);
    return variable(b);
}

const R_Variable& R_GraphReference::getXvariable() const {
    R_REQUIRE(success && x_variable >= 0, "success && x_variable >= 0");
    return file.getVariable(x_variable);
}

bool R_GraphReference::isVarY(int b) const { return record(b).yVariable >= 0; }

const R_Variable& R_GraphReference::getVarY(int b) const {
    R_REQUIRE(isVarY(b), "isVarY(block)");
    return file.getVariable(record(b).yVariable);
}

bool R_GraphReference::isRef(int b) const { return record(b).reference >= 0; }

const R_Reference& R_GraphReference::getRef(int b) const {
    R_REQUIRE(isRef(b), "isRef(block)");
    return file.getReference(record(b).reference);
}
