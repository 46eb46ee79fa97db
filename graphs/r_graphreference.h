// R_GraphReference: the scales of one drawn graph: one x axis shared by all
// blocks and one y axis per block, with the variable drawn on each axis and
// the growth reference behind each block. It decides them once, at
// construction, from the blocks, the values computed for the child and the
// references' axis variants: a variant that fits the child's points best, a
// list variable's own range, or an automatic scale in round steps; a block in
// SD units gets a fixed symmetric scale.
// Invariant when ok(): the x scale and the y scale of every block whose
// variable is not anamnestic are complete (positive steps, a bounded number of
// them, max > min).
#pragma once

#include <string>
#include <vector>

#include "r_number.h"

class R_File;
class R_GraphBlockData;
class R_GraphCalculator;
class R_GraphContainer;
class R_Proband;
class R_Reference;
class R_Variable;

class R_GraphReference {
public:
    // One axis: from, to, main step and the optional fine step.
    struct Scale {
        R_Number min;
        R_Number max;
        R_Number step;
        R_Number small;
        // min, max and step defined, max > min, max - min >= step, steps
        // positive and at most R_Granularity::kMaxAxisSteps of each kind.
        bool isComplete() const;
    };

    // Computes everything; calculator and proband are used only here.
    R_GraphReference(const R_GraphContainer& container, const R_GraphCalculator& calculator, const R_File& file,
                     const R_Proband& proband);

    bool ok() const { return success; }

    double getXmin() const { return X.min.get(); }
    double getXmax() const { return X.max.get(); }
    double getXstep() const { return X.step.get(); }
    bool isXsmall() const { return X.small.isDefined(); }
    // precondition "isXsmall()"
    double getXsmall() const;
    int getXstepCount() const;
    double getXfraction(double x) const;
    const Scale& getXScale() const { return X; }

    // Per block (precondition "block >= 0 && block < GC.getCount()").
    double getYmin(int block) const;
    double getYmax(int block) const;
    const R_Number& getYminNumber(int block) const;
    const R_Number& getYmaxNumber(int block) const;
    double getYstep(int block) const;
    bool isYsmall(int block) const;
    double getYsmall(int block) const;
    int getYstepCount(int block) const;
    // (y - Y_min) / (Y_max - Y_min); 0 for a scale of no span.
    double getYfraction(int block, double y) const;
    const Scale& getYScale(int block) const;

    const R_Variable& getBlockVariable(int block) const;
    // precondition "success && x_variable >= 0"
    const R_Variable& getXvariable() const;
    bool isVarY(int block) const;
    const R_Variable& getVarY(int block) const;
    bool isRef(int block) const;
    const R_Reference& getRef(int block) const;

    // The number of whole steps from min to max, forgiving rounding of the
    // last one (so 0 to 1 by 0.1 has 10).
    static int stepCount(double min, double max, double step);
    // The text of an axis number: value with as many decimals as the scale's
    // min and step need, at most 4 (0, 2, 4 by 2; 0.0, 0.5 by 0.5).
    static std::string axisText(double value, double min, double step);
    // The numbers of the axes (precondition as for their scales): a list
    // variable's text for its value, else axisText on the axis's scale; an
    // empty text for a block that has no y variable and is not in SD units.
    std::string xAxisText(double x) const;
    std::string yAxisText(int block, double y) const;
    // The automatic scale of lo..hi in round steps (1, 2 or 5 times a power
    // of ten) for variable index k (its precision sets the least span).
    Scale automaticScale(double lo, double hi, int k) const;

private:
    struct BlockData {
        int yVariable = -1;
        int reference = -1;
        Scale Y;
    };

    const BlockData& record(int block) const;
    const R_GraphBlockData& block(int b) const;
    const R_Variable& variable(int b) const;
    int variableIndex(int index) const;
    int xVariableOf(int b) const;
    int yVariableOf(int b) const;
    int referenceOf(int b, const R_GraphCalculator& calc, const R_Proband& proband) const;
    void computeScales(int b, bool withX, const R_GraphCalculator& calc);
    int chooseVariant(int b, bool xFromVariant, const R_GraphCalculator& calc) const;
    void applyVariant(int g, bool withX, int b);
    void listScale(int b);

    Scale X;
    std::vector<BlockData> data;
    int x_variable = -1;
    const R_GraphContainer& GC;
    const R_File& file;
    bool success = false;
};
