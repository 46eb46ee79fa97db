// R_CalcExpression (see r_calcexpression.h).
#include "r_calcexpression.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "r_assert.h"
#include "r_calcoperators.h"
#include "r_sex.h"
#include "r_textutil.h"

namespace {

// One row of the function table. A row's code is its position plus one, because function() finds
// the row of a code as kFunctions[code - 1].
struct FunctionRow {
    const char* name;
    int code;
    int unaryCode;  // operation applied to the argument; -1 for a constant
};

// Row order must follow the codes: PI is row 0 with code 1, and SDP is row 8 with code 9. A
// unaryCode of -1 marks a constant, which takes no bracketed argument.
const FunctionRow kFunctions[] = {
    {"PI", 1, -1},
    {"EXP", 2, R_CalcOperators::kExp},
    {"SIN", 3, R_CalcOperators::kSin},
    {"COS", 4, R_CalcOperators::kCos},
    {"ABS", 5, R_CalcOperators::kAbs},
    {"LN", 6, R_CalcOperators::kLn},
    {"LOG", 7, R_CalcOperators::kLog10},
    {"PSD", 8, R_CalcOperators::kPercentileToSd},
    {"SDP", 9, R_CalcOperators::kSdToPercentile},
};

constexpr double kPi = 3.141592653589793;

// Only ASCII letters of either case count. functionCode then matches the run of letters ignoring
// case, so "sin(0)" and "SIN(0)" give the same result.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

R_CalcExpression::R_CalcExpression(std::string_view text) : text_(text) {}

// Each slot can be bound once. Slot 0 is read as "@A" and slot 25 as "@Z". The pointer is kept,
// and primary copies from it on every evaluate, so the value must stay alive while the expression
// is evaluated.
void R_CalcExpression::setVariable(int pos, const R_CalcValue* value) {
    R_REQUIRE(value && pos >= 0 && pos < R_varCount, "variable && pos >= 0 && pos < R_varCount");
    R_REQUIRE(!variable_[static_cast<size_t>(pos)], "!variable[pos]");
    variable_[static_cast<size_t>(pos)] = value;
}

// Until this is called, "$M", "$F" and "$I" give 0 and "$A" is undefined.
void R_CalcExpression::setContext(int sex, const R_Number& age) {
    sex_ = sex;
    age_ = age;
    hasContext_ = true;
}

// A linear scan that returns the first match. An empty name matches no row and gives 0.
int R_CalcExpression::functionCode(std::string_view name) {
    for (const FunctionRow& row : kFunctions)
        if (r_text::equalsNoCase(name, row.name)) return row.code;
    return 0;
}

// The position, error flag and nesting are reset, so the same object can be evaluated again. For
// "1+2)" the parse stops at ")" with no error, and the length check below turns it into one. The
// result is cleared on failure, so no partial value survives.
bool R_CalcExpression::evaluate() {
    pos_ = 0;
    error_ = false;
    nesting_ = 0;
    result_.clear();
    logic(result_);
    // A complete expression must use the whole text.
    if (!error_ && pos_ != static_cast<int>(text_.size())) error_ = true;
    if (error_) result_.clear();
    return !error_;
}

const R_CalcValue& R_CalcExpression::getResult() const {
    R_REQUIRE(!error_, "!error");
    return result_;
}

// Past the end this gives '\0', which no level accepts as an operator, so every loop stops at the
// end without its own bounds check.
char R_CalcExpression::peek(int ahead) const {
    size_t i = static_cast<size_t>(pos_) + static_cast<size_t>(ahead);
    return i < text_.size() ? text_[i] : '\0';
}

// Left-associative: "1&0|1" is computed as (1&0)|1, which gives 1. Each operand is a comparison,
// so "=" binds tighter than "&".
void R_CalcExpression::logic(R_CalcValue& out) {
    comparison(out);
    // One right operand is reused across the iterations, so its item storage is kept.
    R_CalcValue right;
    while (!error_) {
        int code;
        if (peek() == '&') {
            code = R_CalcOperators::kAnd, pos_ += 1;
        } else if (peek() == '|') {
            code = R_CalcOperators::kOr, pos_ += 1;
        } else if (peek() == '=' && peek(1) == '>') {
            code = R_CalcOperators::kImplies, pos_ += 2;
        } else {
            break;
        }
        comparison(right);
        if (!error_) R_CalcOperators::binary(out, right, code);
    }
}

// Chains run left to right: "1<2<3" becomes (1<2)<3, that is 1<3, which gives 1. Two-character
// operators are tested before their one-character prefixes, so "<=" is never read as "<" followed
// by "=".
void R_CalcExpression::comparison(R_CalcValue& out) {
    additive(out);
    R_CalcValue right;
    while (!error_) {
        char c = peek();
        char d = peek(1);
        int code;
        if (c == '<' && d == '=') {
            code = R_CalcOperators::kLe, pos_ += 2;
        } else if (c == '<' && d == '>') {
            code = R_CalcOperators::kNe, pos_ += 2;
        } else if (c == '>' && d == '=') {
            code = R_CalcOperators::kGe, pos_ += 2;
        } else if (c == '<') {
            code = R_CalcOperators::kLt, pos_ += 1;
        } else if (c == '>') {
            code = R_CalcOperators::kGt, pos_ += 1;
        } else if (c == '=' && d != '>') {
            code = R_CalcOperators::kEq, pos_ += 1;
        } else {
            break;
        }
        additive(right);
        if (!error_) R_CalcOperators::binary(out, right, code);
    }
}

void R_CalcExpression::additive(R_CalcValue& out) {
    multiplicative(out);
    R_CalcValue right;
    while (!error_) {
        int code;
        if (peek() == '+') {
            code = R_CalcOperators::kAdd;
        } else if (peek() == '-') {
            code = R_CalcOperators::kSub;
        } else {
            break;
        }
        pos_ += 1;
        multiplicative(right);
        if (!error_) R_CalcOperators::binary(out, right, code);
    }
}

// "^" shares this level and is left-associative: "2^3^2" is (2^3)^2, which gives 64, and "2*3^2"
// is (2*3)^2, which gives 36.
void R_CalcExpression::multiplicative(R_CalcValue& out) {
    unary(out);
    R_CalcValue right;
    while (!error_) {
        int code;
        if (peek() == '*') {
            code = R_CalcOperators::kMul;
        } else if (peek() == '/') {
            code = R_CalcOperators::kDiv;
        } else if (peek() == '^') {
            code = R_CalcOperators::kPow;
        } else {
            break;
        }
        pos_ += 1;
        unary(right);
        if (!error_) R_CalcOperators::binary(out, right, code);
    }
}

// A chain of prefix operators is read in a loop and applied innermost first,
// so a long chain costs no recursion.
void R_CalcExpression::unary(R_CalcValue& out) {
    // Prefixes are collected from outer to inner. Because they bind tighter than "^", "-2^2" is
    // (-2)^2, which gives 4. For "-!0", Not gives 1 first and then Negate gives -1.
    std::vector<int> codes;
    for (;;) {
        char c = peek();
        if (c == '-') {
            codes.push_back(R_CalcOperators::kNegate);
        } else if (c == '!') {
            codes.push_back(R_CalcOperators::kNot);
        } else if (c == '?') {
            codes.push_back(R_CalcOperators::kIsDefined);
        } else {
            break;
        }
        pos_ += 1;
    }
    primary(out);
    for (auto it = codes.rbegin(); it != codes.rend() && !error_; ++it) R_CalcOperators::unary(out, *it);
}

void R_CalcExpression::primary(R_CalcValue& out) {
    if (error_) return;
    char c = peek();
    // "@" must be followed by a capital letter naming a bound slot. A lower-case letter or an
    // unbound slot is an error, not an undefined value.
    if (c == '@') {
        char letter = peek(1);
        if (letter < 'A' || letter > 'Z' || !variable_[static_cast<size_t>(letter - 'A')]) {
            error_ = true;
            return;
        }
        out.copy(*variable_[static_cast<size_t>(letter - 'A')]);
        pos_ += 2;
    } else if (c == '(') {
        pos_ += 1;
        bracketed(out);
    } else if (c == '$') {
        // The sex tests give 1 or 0 even without a context, while "$A" is undefined without one.
        // Any other letter after "$" is an error.
        char letter = peek(1);
        switch (letter) {
            case 'M': out.setInt(hasContext_ && sex_ == r_sex::kMale ? 1 : 0); break;
            case 'F': out.setInt(hasContext_ && sex_ == r_sex::kFemale ? 1 : 0); break;
            case 'I': out.setInt(hasContext_ ? 1 : 0); break;
            case 'A':
                if (hasContext_) {
                    out.setValue(age_);
                } else {
                    out.clear();
                }
                break;
            default: error_ = true; return;
        }
        pos_ += 2;
    } else if (r_text::isDigit(c)) {
        number(out);
    } else if (isLetter(c)) {
        function(out);
    } else {
        error_ = true;
    }
}

// After "(": a logic expression and ")". Nesting deeper than kMaxNesting is an
// error.
void R_CalcExpression::bracketed(R_CalcValue& out) {
    // Function arguments also pass through here. With kMaxNesting 64, sixty-four nested brackets
    // evaluate and the sixty-fifth is an error. The count is lowered even after a failure, since
    // the error ends the evaluation anyway.
    if (++nesting_ > kMaxNesting) {
        error_ = true;
        return;
    }
    logic(out);
    --nesting_;
    if (error_) return;
    // An unclosed bracket such as "(1+2" is an error.
    if (peek() != ')') {
        error_ = true;
        return;
    }
    pos_ += 1;
}

// A literal: digits, an optional fraction and an optional exponent "E" with
// an optional sign. Anything else from the literal's character set directly
// after it ("1.2.3", "1E") makes the text malformed.
void R_CalcExpression::number(R_CalcValue& out) {
    int start = pos_;
    while (r_text::isDigit(peek())) ++pos_;
    if (peek() == '.') {
        ++pos_;
        while (r_text::isDigit(peek())) ++pos_;
    }
    if (peek() == 'E') {
        // sign is 1 when "+" or "-" follows the "E", so the digit test looks one character
        // further. In "1.5E-3" the "E-3" is taken as the exponent. In "1E" the "E" is left unread,
        // and the check below rejects it.
        int sign = (peek(1) == '+' || peek(1) == '-') ? 1 : 0;
        if (r_text::isDigit(peek(1 + sign))) {
            pos_ += 1 + sign;
            while (r_text::isDigit(peek())) ++pos_;
        }
    }
    char next = peek();
    if (r_text::isDigit(next) || next == '.' || next == 'E') {
        error_ = true;
        return;
    }
    // The whole literal is converted (no length cut); a value beyond the
    // range of a number is undefined, one below it is 0.
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The exponent's sign tells the two range failures apart: "1E-400" gives 0, and "1E400"
        // gives undefined.
        bool tiny = false;
        for (const char* p = first; p != last; ++p)
            if (*p == 'E') tiny = p + 1 != last && p[1] == '-';
        if (tiny) {
            out.setDouble(0.0);
        } else {
            out.clear();
        }
        return;
    }
    // The conversion must consume exactly the scanned literal. Anything else is an error.
    if (ec != std::errc() || ptr != last) {
        error_ = true;
        return;
    }
    out.setDouble(v);
}

// A function name (a run of letters); PI stands alone, every other function
// takes one bracketed argument. An undefined argument gives undefined.
void R_CalcExpression::function(R_CalcValue& out) {
    // The whole run of letters is the name, so "PIE" is unknown. "PI(1)" leaves "(1)" unread, and
    // evaluate then fails it for leftover text.
    int start = pos_;
    while (isLetter(peek())) ++pos_;
    std::string_view name =
        std::string_view(text_).substr(static_cast<size_t>(start), static_cast<size_t>(pos_ - start));
    int code = functionCode(name);
    if (code == 0) {
        error_ = true;
        return;
    }
    const FunctionRow& row = kFunctions[code - 1];
    if (row.unaryCode < 0) {
        out.setDouble(kPi);
        return;
    }
    if (peek() != '(') {
        error_ = true;
        return;
    }
    pos_ += 1;
    bracketed(out);
    if (error_) return;
    // An undefined argument is returned as the result, and the function is not applied to it.
    if (!out.isDefined()) return;
    R_CalcOperators::unary(out, row.unaryCode);
}
