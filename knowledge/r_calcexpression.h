// R_CalcExpression: evaluates the translated text of an equation (upper case,
// no blanks, variables as slots "@A".."@Z", context as "$M" "$F" "$A" "$I")
// by recursive descent, computing while it parses. Loosest to tightest:
// logic (& | =>), comparison (<= <> >= < > =), additive (+ -),
// multiplicative (* / ^), unary (- ! ?), primary; every binary level is
// left-associative. Undefined operands give undefined values; only a malformed
// text is an error. Bracket and function nesting is bounded (kMaxNesting).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "r_calcvalue.h"
#include "r_number.h"
#include "r_sex.h"

constexpr int R_varCount = 26;

class R_CalcExpression {
public:
    // Deepest nesting of brackets and function arguments that is evaluated;
    // deeper texts are errors, so no text can exhaust the stack.
    static constexpr int kMaxNesting = 64;

    explicit R_CalcExpression(std::string_view text);

    // Binds slot pos to value (not owned); preconditions
    // "variable && pos >= 0 && pos < R_varCount" and "!variable[pos]".
    void setVariable(int pos, const R_CalcValue* value);
    // Sex (a code of r_sex.h) and age in years for "$M" "$F" "$A" "$I".
    void setContext(int sex, const R_Number& age);

    // Parses and computes the whole text; false when it is malformed
    // (including characters left after a complete expression).
    bool evaluate();
    // The value of the last successful evaluation; precondition "!error".
    const R_CalcValue& getResult() const;

    // Code of a function name, letter case ignored: PI 1, EXP 2, SIN 3, COS 4,
    // ABS 5, LN 6, LOG 7, PSD 8, SDP 9; 0 when unknown.
    static int functionCode(std::string_view name);

private:
    char peek(int ahead = 0) const;
    void logic(R_CalcValue& out);
    void comparison(R_CalcValue& out);
    void additive(R_CalcValue& out);
    void multiplicative(R_CalcValue& out);
    void unary(R_CalcValue& out);
    void primary(R_CalcValue& out);
    void number(R_CalcValue& out);
    void function(R_CalcValue& out);
    void bracketed(R_CalcValue& out);

    std::string text_;
    int pos_ = 0;
    bool error_ = true;
    int nesting_ = 0;
    bool hasContext_ = false;
    R_Number age_;
    int sex_ = r_sex::kUndefined;
    R_CalcValue result_;
    std::array<const R_CalcValue*, R_varCount> variable_{};
};
