// R_GraphPlotCalculated (see r_graphplotcalculated.h): evaluating a plot's
// equations for one child.
#include "r_graphplotcalculated.h"

#include "r_assert.h"
#include "r_calcresults.h"
#include "r_probability.h"

namespace {
// A scalar beyond ±6 SD makes the whole value undefined. In a list, each complete item beyond ±6
// SD keeps its place but loses its y. Items that are not complete are left as they are.
void dropScoresBeyondSix(R_CalcValue& value) {
    if (value.isScalar()) {
        if (!R_Probability::isWithin6Sd(value.getScalar())) value.clear();
        return;
    }
    for (int i = 0; i < value.getN(); ++i) {
        R_CalcItem& item = value.getItem(i);
        if (item.isComplete() && !R_Probability::isWithin6Sd(item.y)) item.clearY();
    }
    value.normalize();
}
}  // namespace

R_GraphPlotCalculated::R_GraphPlotCalculated(const R_GraphPlotDefinition& def) : definition(def) {}

void R_GraphPlotCalculated::evaluate(R_CalcValue& out, const R_File& file, const R_Proband& proband,
                                     const R_Number& age, const R_Equation& equation) {
    R_CalcResults results(equation);
    // The value is evaluated at visit -1 and depth 0. If evaluation fails, out is cleared, so it
    // never keeps an earlier value.
    if (results.evaluate(file, proband, age, -1, 0))
        out.copy(results.values());
    else
        out.clear();
}

void R_GraphPlotCalculated::compute(const R_File& file, const R_Proband& proband, const R_Number& age,
                                    const R_Equation& equation) {
    // The plot is itself an R_CalcValue, so the result replaces this object's own value.
    evaluate(*this, file, proband, age, equation);
}

void R_GraphPlotCalculated::computeArrow(const R_File& file, const R_Proband& proband, const R_Number& age,
                                         const R_Equation& equation) {
    // The arrow can be computed only once per plot; a second call breaks the requirement.
    R_REQUIRE(!arrow, "!arrow");
    arrow = std::make_unique<R_CalcValue>();
    evaluate(*arrow, file, proband, age, equation);
}

void R_GraphPlotCalculated::dropBeyondSixSd() {
    dropScoresBeyondSix(*this);
    // The arrow values are filtered by the same rule, but only when the arrow exists.
    if (arrow) dropScoresBeyondSix(*arrow);
}

const R_CalcValue& R_GraphPlotCalculated::getArrow() const {
    R_REQUIRE(arrow, "arrow");
    return *arrow;
}
