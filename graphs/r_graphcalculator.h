// R_GraphCalculator: the values of one graph for the current child: per block
// the target values, the primary plot (the first primary plot with a defined
// value) and the secondary plots with defined values, and the x range that the
// primary plots cover. Everything is computed at construction; afterwards it
// is read only and lives for the drawing of one graph.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "r_graphblockdata.h"
#include "r_graphplotcalculated.h"
#include "r_number.h"

class R_File;
class R_GraphContainer;
class R_Proband;

class R_GraphCalculator {
public:
    // Cell selectors of ranges: the x value, the y value, the age of an item.
    static constexpr int kCellX = 0;
    static constexpr int kCellY = 1;
    static constexpr int kCellAge = 2;

    // Computes every block of the finished container (precondition
    // "GC.getCount() > 0") for proband at age.
    R_GraphCalculator(const R_File& file, const R_Proband& proband, const R_Number& age,
                      const R_GraphContainer& container);
    ~R_GraphCalculator();

    bool ok() const { return success; }
    // Preconditions "tgt >= 0 && tgt < R_graphBlockTargetCount",
    // "block >= 0 && block < GC.getCount()", "data && success".
    const R_Number& getTarget(int block, int tgt) const;
    bool isPrimary(int block) const;
    // precondition "isPrimary(block)"
    const R_GraphPlotCalculated& getPrimary(int block) const;
    bool isPrimaryDefined(int block) const;
    int getSecondaryCount(int block) const;
    // precondition "index >= 0 && index < getSecondaryCount(block)"
    const R_GraphPlotCalculated& getSecondary(int block, int index) const;
    // The range of cell over the block's primary plot, then its secondary plots
    // one by one until the range is valid; false (both undefined) when none is.
    bool getValueRange(int cell, int block, R_Number& lowest, R_Number& highest) const;
    // The x range of the primary plots (undefined ends when none gives one).
    const R_Number& getXLowest() const { return xLowest; }
    const R_Number& getXHighest() const { return xHighest; }
    bool isXRange() const { return isValidRange(xLowest, xHighest); }

    // Widens lowest..highest by cell of every complete item of plot and of its
    // arrow value.
    static void widenRange(const R_GraphPlotCalculated& plot, int cell, R_Number& lowest, R_Number& highest);
    static bool isValidRange(const R_Number& lowest, const R_Number& highest) {
        return lowest.isDefined() && highest.isDefined() && highest.get() >= lowest.get();
    }

private:
    struct BlockResult {
        std::unique_ptr<R_GraphPlotCalculated> primary;
        std::vector<std::unique_ptr<R_GraphPlotCalculated>> secondary;
        std::array<R_Number, R_graphBlockTargetCount> target;
    };

    void computeTargets(const R_GraphBlockData& block, BlockResult& result) const;
    void computePlots(const R_GraphBlockData& block, BlockResult& result) const;
    // The plot computed, or none when its value is undefined; in a block
    // analysed in SD (inSd) without the scores beyond +-6, which its axis
    // cannot show.
    std::unique_ptr<R_GraphPlotCalculated> computePlot(const R_GraphPlotDefinition& plot, bool inSd) const;
    void computeXRange();
    const BlockResult& result(int block) const;

    const R_GraphContainer& GC;
    const R_File& file;
    const R_Proband& proband;
    R_Number age;
    std::vector<BlockResult> data;
    bool success = true;
    R_Number xLowest;
    R_Number xHighest;
};
