// R_GraphPlotCalculated: one plot of a graph block computed for the current
// child: the value of its method equation (undefined, a scalar or a list of
// x/y/age items), the plot definition it came from and, for a plot with
// arrows, the value of its arrow equation.
#pragma once

#include <memory>

#include "r_calcvalue.h"

class R_Equation;
class R_File;
class R_GraphPlotDefinition;
class R_Number;
class R_Proband;

class R_GraphPlotCalculated : public R_CalcValue {
public:
    explicit R_GraphPlotCalculated(const R_GraphPlotDefinition& definition);

    // Evaluates equation for the child into this value (undefined when the
    // evaluation fails).
    void compute(const R_File& file, const R_Proband& proband, const R_Number& age, const R_Equation& equation);
    // Creates and fills the arrow value (precondition "!arrow").
    void computeArrow(const R_File& file, const R_Proband& proband, const R_Number& age,
                      const R_Equation& equation);

    // For a block analysed in SD, whose axis ends at +-6: list items (here and
    // in the arrow) whose SD score lies beyond +-6 become missing, a scalar
    // beyond it undefined; such points are not drawn.
    void dropBeyondSixSd();

    bool hasArrow() const { return arrow != nullptr; }
    // precondition "arrow"
    const R_CalcValue& getArrow() const;
    const R_GraphPlotDefinition& getDefinition() const { return definition; }

    // Evaluates equation (visit -1, depth 0) into out; undefined on failure.
    static void evaluate(R_CalcValue& out, const R_File& file, const R_Proband& proband, const R_Number& age,
                         const R_Equation& equation);

private:
    const R_GraphPlotDefinition& definition;
    std::unique_ptr<R_CalcValue> arrow;
};
