// R_CalcResults: the evaluation of one equation for one proband. It computes
// the value of every variable slot (raw value, then the slot's methods),
// chooses the first condition/method pair whose condition holds and evaluates
// that method into its result. Text blocks, tables, inserts, graphs and
// calculated variables all evaluate their equations through it.
// Nesting is bounded: an evaluation deeper than kMaxDepth fails, which ends
// any circular definition of calculated variables.
#pragma once

#include <vector>

#include "r_calcvalue.h"
#include "r_number.h"

class R_Equation;
class R_File;
class R_Proband;

class R_CalcResults {
public:
    static constexpr int kMaxDepth = 10;

    R_CalcResults() = default;
    explicit R_CalcResults(const R_Equation& equation) { create(equation); }

    // Binds the equation (not owned): the result and one value per slot, all
    // undefined.
    void create(const R_Equation& equation);
    // Frees the slot values and the result's items.
    void destroy();

    // Evaluates the equation for proband at the evaluation age (undefined when
    // not known) and the current record visit (-1 for none); depth is 0 for a
    // caller outside the evaluation. False when the depth exceeds kMaxDepth, a
    // slot's variable cannot be evaluated, a text is malformed, a condition
    // that is false is followed by no method, or the equation is not loaded;
    // true with an undefined result when no condition holds. Within a request
    // (R_EvaluationCache) an equation is computed once for each proband
    // state, age, record and depth, and later calls copy its result.
    bool evaluate(const R_File& file, const R_Proband& proband, const R_Number& age, int visit, int depth);
    const R_CalcValue& values() const { return result_; }

    // Whether any slot uses a method relative to the current record (PREV,
    // NEXT, NOW, X_WINDOW, AGE_WINDOW); such equations are evaluated once per
    // record.
    bool dependsOnVisit() const;

private:
    // The evaluation proper (slots, then the first pair that holds).
    bool compute(const R_File& file, const R_Proband& proband, const R_Number& age, int visit, int depth);
    // Evaluates translated text k into the result; for a condition the
    // context is always set and holds tells whether its value is true.
    bool evaluateText(int k, bool condition, int sex, const R_Number& age, bool* holds);

    R_CalcValue result_;
    std::vector<R_CalcValue> slots_;
    const R_Equation* equation_ = nullptr;
};
