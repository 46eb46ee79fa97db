// R_CalcOperators: arithmetic, comparisons, three-valued logic and functions
// on calculated values. A list is operated on its y cells item by item, with
// broadcasting between scalars and lists; x and age cells are never changed.
// Undefined operands give undefined results (never an error), and a result
// that is not a finite number is undefined too.
#pragma once

#include "r_number.h"

class R_CalcValue;

class R_CalcOperators {
public:
    // Unary codes: the operators of expressions and the functions.
    enum Unary {
        kNegate = 0,
        kNot = 1,
        kIsDefined = 2,
        kSin = 3,
        kCos = 4,
        kLog10 = 5,
        kLn = 6,
        kExp = 7,
        kAbs = 8,
        kPercentileToSd = 9,
        kSdToPercentile = 10,
    };
    // Binary codes.
    enum Binary {
        kMul = 0,
        kDiv = 1,
        kAdd = 2,
        kSub = 3,
        kEq = 4,
        kGe = 5,
        kLe = 6,
        kGt = 7,
        kLt = 8,
        kNe = 9,
        kAnd = 10,
        kOr = 11,
        kImplies = 12,
        kPow = 13,
    };

    // Applies a unary operation to a whole value: is-defined gives the scalar
    // 1 or 0; otherwise a scalar, the single complete item of a list, or every
    // item of a list is operated on. The value ends normalised.
    static void unary(R_CalcValue& value, int code);
    // left = left op right over whole values (see the broadcast rules in the
    // implementation). An undefined value acts as an undefined scalar, so the
    // three-valued logic and "0 times unknown is 0" hold for it. Left ends
    // normalised.
    static void binary(R_CalcValue& left, const R_CalcValue& right, int code);

    // Number-level forms: an undefined number stays undefined (except where a
    // rule says otherwise); a non-finite result becomes undefined.
    static void unaryNumber(R_Number& number, int code);
    static void binaryNumber(R_Number& left, const R_Number& right, int code);
    // Three-valued AND, OR, IMPLIES: each operand is true (defined, not 0),
    // false (defined, 0) or unknown (undefined).
    static void logic(R_Number& left, const R_Number& right, int code);
};
