// R_GraphCalculator (see r_graphcalculator.h): evaluating the targets and
// plots of every block and the x range of the primary plots.
#include "r_graphcalculator.h"

#include "r_assert.h"
#include "r_graphcontainer.h"

namespace {

// An undefined bound takes the first value, and after that each bound only moves outward. For
// example, the values 3, 1 and 5 leave lowest 1 and highest 5.
void takeNumber(const R_Number& v, R_Number& lowest, R_Number& highest) {
    if (!lowest.isDefined() || lowest.get() > v.get()) lowest = v;
    if (!highest.isDefined() || highest.get() < v.get()) highest = v;
}

// Incomplete items are skipped; cell picks the x, the y or the age of each complete item.
void widenByValue(const R_CalcValue& value, int cell, R_Number& lowest, R_Number& highest) {
    for (int i = 0; i < value.getN(); ++i) {
        const R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        takeNumber(cell == R_GraphCalculator::kCellX   ? item.x
                   : cell == R_GraphCalculator::kCellY ? item.y
                                                       : item.age,
                   lowest, highest);
    }
}

}  // namespace

// Every block's targets and plots are computed here in container index order, so data[b] belongs
// to GC.getBlock(b). The x range is computed last because it reads the primaries of all the
// blocks.
R_GraphCalculator::R_GraphCalculator(const R_File& kb, const R_Proband& child, const R_Number& evaluationAge,
                                     const R_GraphContainer& container)
    : GC(container), file(kb), proband(child), age(evaluationAge) {
    R_REQUIRE(GC.getCount() > 0, "GC.getCount() > 0");
    data.resize(static_cast<size_t>(GC.getCount()));
    for (int b = 0; b < GC.getCount(); ++b) {
        computeTargets(GC.getBlock(b), data[static_cast<size_t>(b)]);
        computePlots(GC.getBlock(b), data[static_cast<size_t>(b)]);
    }
    computeXRange();
}

R_GraphCalculator::~R_GraphCalculator() = default;

// A target takes its scalar, or the y of its only item. Any other result leaves r.target[t]
// unchanged.
void R_GraphCalculator::computeTargets(const R_GraphBlockData& block, BlockResult& r) const {
    for (int t = 0; t < R_graphBlockTargetCount; ++t) {
        const R_GraphTargetPoint& target = block.getTarget(t);
        if (!target.isDefined()) continue;
        R_CalcValue value;
        R_GraphPlotCalculated::evaluate(value, file, proband, age, target.getEquation());
        R_Number& out = r.target[static_cast<size_t>(t)];
        if (value.isScalar())
            out = value.getScalar();
        else if (value.hasSingleItem())
            out = value.getSingleItem().y;
    }
}

// The arrow is computed after the method. In SD blocks, items beyond 6 SD are dropped before the
// check, so a plot that is left with nothing defined comes back null and callers treat it as
// absent.
std::unique_ptr<R_GraphPlotCalculated> R_GraphCalculator::computePlot(const R_GraphPlotDefinition& plot,
                                                                       bool inSd) const {
    auto computed = std::make_unique<R_GraphPlotCalculated>(plot);
    computed->compute(file, proband, age, plot.getMethod());
    if (plot.hasArrow()) computed->computeArrow(file, proband, age, plot.getArrow());
    if (inSd) computed->dropBeyondSixSd();
    if (!computed->isDefined()) computed.reset();
    return computed;
}

// The first primary plot whose computed result survives becomes the primary, and the first loop
// stops there. Later primary plots are used nowhere, because the second loop skips every primary
// plot. Secondaries keep their order, with null results dropped.
void R_GraphCalculator::computePlots(const R_GraphBlockData& block, BlockResult& r) const {
    bool inSd = block.isAnalysedInSD();
    for (int p = 0; p < block.getPlotCount() && !r.primary; ++p)
        if (block.getPlot(p).isPrimary()) r.primary = computePlot(block.getPlot(p), inSd);
    r.secondary.reserve(static_cast<size_t>(block.getPlotCount()));
    for (int p = 0; p < block.getPlotCount(); ++p) {
        if (block.getPlot(p).isPrimary()) continue;
        if (auto plot = computePlot(block.getPlot(p), inSd)) r.secondary.push_back(std::move(plot));
    }
}

void R_GraphCalculator::widenRange(const R_GraphPlotCalculated& plot, int cell, R_Number& lowest,
                                   R_Number& highest) {
    widenByValue(plot, cell, lowest, highest);
    if (plot.hasArrow()) widenByValue(plot.getArrow(), cell, lowest, highest);
}

// Blocks are visited in GC.getOrdered rank order, and the loop ends at the first rank after which
// isXRange() holds. If none gives a range, both bounds are cleared so that a single defined bound
// is not left behind.
void R_GraphCalculator::computeXRange() {
    xLowest.setUndefined();
    xHighest.setUndefined();
    for (int rank = 0; rank < GC.getCount() && !isXRange(); ++rank) {
        const BlockResult& r = data[static_cast<size_t>(GC.getOrdered(rank))];
        if (r.primary) widenRange(*r.primary, kCellX, xLowest, xHighest);
    }
    if (!isXRange()) {
        xLowest.setUndefined();
        xHighest.setUndefined();
    }
}

// The primary widens the range first. Secondaries are added one at a time only until the range is
// valid, so they fill in when the primary alone gives no valid range. On failure both bounds end
// undefined.
bool R_GraphCalculator::getValueRange(int cell, int block, R_Number& lowest, R_Number& highest) const {
    const BlockResult& r = result(block);
    lowest.setUndefined();
    highest.setUndefined();
    if (r.primary) widenRange(*r.primary, cell, lowest, highest);
    for (size_t i = 0; i < r.secondary.size() && !isValidRange(lowest, highest); ++i)
        widenRange(*r.secondary[i], cell, lowest, highest);
    if (isValidRange(lowest, highest)) return true;
    lowest.setUndefined();
    highest.setUndefined();
    return false;
}

// Every per-block accessor goes through here, so they all share the block-index precondition.
const R_GraphCalculator::BlockResult& R_GraphCalculator::result(int block) const {
    R_REQUIRE(block >= 0 && block < GC.getCount(), "block >= 0 && block < GC.getCount()");
    return data[static_cast<size_t>(block)];
}

const R_Number& R_GraphCalculator::getTarget(int block, int tgt) const {
    R_REQUIRE(tgt >= 0 && tgt < R_graphBlockTargetCount, "tgt >= 0 && tgt < R_graphBlockTargetCount");
    const BlockResult& r = result(block);
    R_REQUIRE(success, "data && success");
    return r.target[static_cast<size_t>(tgt)];
}

bool R_GraphCalculator::isPrimary(int block) const { return result(block).primary != nullptr; }

const R_GraphPlotCalculated& R_GraphCalculator::getPrimary(int block) const {
    R_REQUIRE(isPrimary(block), "isPrimary(block)");
    return *result(block).primary;
}

bool R_GraphCalculator::isPrimaryDefined(int block) const {
    return isPrimary(block) && getPrimary(block).isDefined();
}

int R_GraphCalculator::getSecondaryCount(int block) const {
    return static_cast<int>(result(block).secondary.size());
}

const R_GraphPlotCalculated& R_GraphCalculator::getSecondary(int block, int index) const {
    R_REQUIRE(index >= 0 && index < getSecondaryCount(block), "index >= 0 && index < getSecondaryCount(block)");
    return *result(block).secondary[static_cast<size_t>(index)];
}
