// R_CalcValueMethod: the calculation methods of a variable reference (the words
// after the variable's name, as in HEIGHT:SD:LAST_DEFINED). Applied in order to
// a proband's raw value, they convert values to SD scores and percentiles,
// select records (previous, next, windows, first, last, thresholds) and reduce
// lists (count, slope, mean, standard deviation). Missing data gives undefined
// values, never failures; every method leaves its value normalised.
#pragma once

#include <string_view>

#include "r_number.h"
#include "r_sex.h"

class R_CalcValue;
class R_File;

class R_CalcValueMethod {
public:
    // Method codes, in the order of the method table (which is the search order).
    enum Code {
        kP = 0,
        kSD = 1,
        kN = 2,
        kPrev = 3,
        kNext = 4,
        kNow = 5,
        kXWindow = 6,
        kAgeWindow = 7,
        kSlope = 8,
        kDefined = 9,
        kAbove = 10,
        kBelow = 11,
        kAgeAbove = 12,
        kAgeBelow = 13,
        kXAbove = 14,
        kXBelow = 15,
        kMax = 16,
        kMin = 17,
        kFirstDefined = 18,
        kLastDefined = 19,
        kAvg = 20,
        kAge = 21,
        kX = 22,
        kStdev = 23,
        kIsPoint = 24,
        kFirstVisit = 25,
        kLastVisit = 26,
        kAboveOr = 27,
        kBelowOr = 28,
        kAgeAboveOr = 29,
        kAgeBelowOr = 30,
        kXAboveOr = 31,
        kXBelowOr = 32,
        kValByP = 33,
        kIsLastVisit = 34,
        kY = 35,
        kUnknown = 99,
    };

    // What the reference-based methods (SD, P, VAL_BY_P) and the record-relative
    // ones need: the knowledge base (none: those methods give undefined), the
    // variable, the proband's sex (0 male, 1 female, 2 unknown), the evaluation
    // age and the current record (-1 for none).
    struct Context {
        const R_File* file = nullptr;
        int varIndex = -1;
        int sex = r_sex::kUndefined;
        R_Number age;
        int visit = -1;
    };

    // Code of a method word: its name is the leading run of letters and "_",
    // compared with letter case significant; 99 for an unknown or empty name.
    // When asked, relative tells whether the method works relative to the
    // current record, and argument receives the number between "[" and "]"
    // (undefined when there is none or it does not convert).
    static int Parse(std::string_view word, bool* relative = nullptr, R_Number* argument = nullptr);

    // Applies every word of a slot definition in order (precondition
    // "method && varindex >= 0").
    static void apply(R_CalcValue& value, std::string_view definition, int varindex, const R_File& file,
                      int sex, const R_Number& age, int visit);
    // The same with the context gathered in one object.
    static void apply(R_CalcValue& value, std::string_view definition, const Context& context);
    // One of the two parts of a definition, which together are apply: the
    // words before the first one relative to the current record (they never
    // read the record, so their result is the same for every record), or
    // that word and every word after it.
    enum class Part { kBeforeRelative, kFromRelative };
    static void apply(R_CalcValue& value, std::string_view definition, const Context& context, Part part);
    // Applies one method. On an undefined value only DEFINED and N act (both
    // give the scalar 0); a method that needs an argument gives undefined
    // without one.
    static void applyMethod(R_CalcValue& value, int code, const R_Number& argument, const Context& context);

    // The integer argument n of the counting methods: the argument truncated
    // toward zero after clamping to +-1e9, 1 when undefined or not a number.
    static int countArgument(const R_Number& argument);
};
