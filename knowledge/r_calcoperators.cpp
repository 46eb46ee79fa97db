// R_CalcOperators (see r_calcoperators.h).
#include "r_calcoperators.h"

#include <cmath>

#include "r_assert.h"
#include "r_calcvalue.h"
#include "r_probability.h"

namespace {

// Stores x, or undefined when x is not a finite number.
void setFinite(R_Number& n, double x) {
    if (std::isfinite(x)) {
        n.set(x);
    } else {
        n.setUndefined();
    }
}

// -1 unknown, 0 false, 1 true.
int truth(const R_Number& n) {
    if (!n.isDefined()) return -1;
    return n.get() != 0.0 ? 1 : 0;
}

void setTruth(R_Number& n, int t) {
    if (t < 0) {
        n.setUndefined();
    } else {
        n.setBool(t == 1);
    }
}

}  // namespace

void R_CalcOperators::unaryNumber(R_Number& number, int code) {
    R_REQUIRE(code >= kNegate && code <= kSdToPercentile && code != kIsDefined,
              "code >= 0 && code <= 10 && code != 2");
    if (!number.isDefined()) return;
    double v = number.get();
    switch (code) {
        case kNegate: setFinite(number, -v); break;
        case kNot: number.setBool(v == 0.0); break;
        case kSin: setFinite(number, std::sin(v)); break;
        case kCos: setFinite(number, std::cos(v)); break;
        case kLog10:
            if (v > 0.0) {
                setFinite(number, std::log10(v));
            } else {
                number.setUndefined();
            }
            break;
        case kLn:
            if (v > 0.0) {
                setFinite(number, std::log(v));
            } else {
                number.setUndefined();
            }
            break;
        case kExp: setFinite(number, std::exp(v)); break;
        case kAbs: setFinite(number, std::fabs(v)); break;
        case kPercentileToSd: R_Probability::percentileToSd(number); break;
        case kSdToPercentile: R_Probability::sdToPercentile(number); break;
    }
}

void R_CalcOperators::logic(R_Number& left, const R_Number& right, int code) {
    int a = truth(left);
    int b = truth(right);
    int r = -1;
    switch (code) {
        case kAnd:
            if (a == 0 || b == 0) {
                r = 0;
            } else if (a == 1 && b == 1) {
                r = 1;
            }
            break;
        case kOr:
            if (a == 1 || b == 1) {
                r = 1;
            } else if (a == 0 && b == 0) {
                r = 0;
            }
            break;
        case kImplies:
            if (a == 0 || b == 1) {
                r = 1;
            } else if (a == 1 && b == 0) {
                r = 0;
            }
            break;
        default: R_REQUIRE(false, "code == 10 || code == 11 || code == 12");
    }
    setTruth(left, r);
}

void R_CalcOperators::binaryNumber(R_Number& left, const R_Number& right, int code) {
    R_REQUIRE(code >= kMul && code <= kPow, "code >= 0 && code <= 13");
    if (code == kAnd || code == kOr || code == kImplies) {
        logic(left, right, code);
        return;
    }
    bool both = left.isDefined() && right.isDefined();
    if (code == kMul && !both) {
        // Zero times anything, even unknown, is zero.
        if (left.equals(0.0) || right.equals(0.0)) {
            left.set(0.0);
        } else {
            left.setUndefined();
        }
        return;
    }
    if (!both) {
        left.setUndefined();
        return;
    }
    double a = left.get();
    double b = right.get();
    switch (code) {
        case kMul: setFinite(left, a * b); break;
        case kDiv:
            if (b == 0.0) {
                left.setUndefined();
            } else {
                setFinite(left, a / b);
            }
            break;
        case kAdd: setFinite(left, a + b); break;
        case kSub: setFinite(left, a - b); break;
        case kPow: setFinite(left, std::pow(a, b)); break;
        case kEq: left.setBool(a == b); break;
        case kGe: left.setBool(a >= b); break;
        case kLe: left.setBool(a <= b); break;
        case kGt: left.setBool(a > b); break;
        case kLt: left.setBool(a < b); break;
        case kNe: left.setBool(a != b); break;
    }
}

void R_CalcOperators::unary(R_CalcValue& value, int code) {
    if (code == kIsDefined) {
        bool defined = value.isDefined();
        value.setInt(defined ? 1 : 0);
        return;
    }
    if (value.isScalar()) {
        unaryNumber(value.scalarCell(), code);
    } else if (value.isXY()) {
        int single = value.singleItemIndex();
        if (single >= 0) {
            unaryNumber(value.getItem(single).y, code);
        } else {
            for (int i = 0; i < value.getN(); ++i) unaryNumber(value.getItem(i).y, code);
        }
    }
    value.normalize();
}

// Broadcast rules, the first that matches applies ("single" is a list with
// exactly one complete item):
//  1. scalar op scalar;
//  2. scalar op list: left takes the right list's shape, y = scalar op y;
//  3. list op scalar: y = y op scalar;
//  4. single op single: different indexes give the scalar yi op yj, the same
//     index keeps the list with yi op yi;
//  5. single op list: the left's item i is combined with the right's item i;
//  6. list op single: the left's item j is combined with the right's item j
//     and every other left item becomes missing;
//  7. list op list: item by item.
// An undefined value takes part as an undefined scalar. Where the right list
// is shorter than an index of the left, the right operand is undefined.
void R_CalcOperators::binary(R_CalcValue& left, const R_CalcValue& right, int code) {
    static const R_Number kUnknown;
    const R_Number& rightScalar = right.isScalar() ? right.getScalar() : kUnknown;
    auto rightY = [&right](int i) -> const R_Number& {
        return i >= 0 && i < right.getN() ? right.getItem(i).y : kUnknown;
    };

    if (!left.isXY() && !right.isXY()) {
        R_Number a = left.isScalar() ? left.getScalar() : R_Number();
        binaryNumber(a, rightScalar, code);
        left.setValue(a);
        return;
    }
    if (!left.isXY()) {
        R_Number a = left.isScalar() ? left.getScalar() : R_Number();
        left.copy(right);
        for (int i = 0; i < left.getN(); ++i) {
            R_Number r = a;
            binaryNumber(r, left.getItem(i).y, code);
            left.getItem(i).y = r;
        }
        left.normalize();
        return;
    }
    if (!right.isXY()) {
        for (int i = 0; i < left.getN(); ++i) binaryNumber(left.getItem(i).y, rightScalar, code);
        left.normalize();
        return;
    }
    int i = left.singleItemIndex();
    int j = right.singleItemIndex();
    if (i >= 0 && j >= 0) {
        if (i != j) {
            R_Number a = left.getItem(i).y;
            binaryNumber(a, right.getItem(j).y, code);
            left.setValue(a);
        } else {
            binaryNumber(left.getItem(i).y, right.getItem(i).y, code);
            left.normalize();
        }
        return;
    }
    if (i >= 0) {
        binaryNumber(left.getItem(i).y, rightY(i), code);
        left.normalize();
        return;
    }
    if (j >= 0) {
        if (j < left.getN()) {
            binaryNumber(left.getItem(j).y, right.getItem(j).y, code);
            left.keepOnlyItem(j);
        } else {
            left.clear();
        }
        left.normalize();
        return;
    }
    for (int k = 0; k < left.getN(); ++k) binaryNumber(left.getItem(k).y, rightY(k), code);
    left.normalize();
}
