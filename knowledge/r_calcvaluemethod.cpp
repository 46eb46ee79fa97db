// R_CalcValueMethod (see r_calcvaluemethod.h): the method table, parsing of
// method words and the methods themselves.
#include "r_calcvaluemethod.h"

#include <cmath>
#include <vector>

#include "r_assert.h"
#include "r_calcvalue.h"
#include "r_file.h"
#include "r_filestatistics.h"
#include "r_probability.h"
#include "r_refdata.h"
#include "r_reference.h"
#include "r_stringlist.h"
#include "r_variable.h"
#include "r_xyvar.h"

namespace {

// The method word as written in a definition. Parse compares it case-sensitively with the leading
// name run of a word, and the first matching row in table order wins.
struct MethodRow {
    const char* name;
    // A value of R_CalcValueMethod::Code. Parse returns it and applyMethod dispatches on it.
    int code;
    // Parse reports this flag. The Part overload of apply splits a definition at the first word
    // whose row has it set.
    bool relative;  // works relative to the current record
};

// Table order is the search order.
const MethodRow kMethods[] = {
    {"P", R_CalcValueMethod::kP, false},
    {"SD", R_CalcValueMethod::kSD, false},
    {"N", R_CalcValueMethod::kN, false},
    {"PREV", R_CalcValueMethod::kPrev, true},
    {"NEXT", R_CalcValueMethod::kNext, true},
    {"NOW", R_CalcValueMethod::kNow, true},
    {"X_WINDOW", R_CalcValueMethod::kXWindow, true},
    {"AGE_WINDOW", R_CalcValueMethod::kAgeWindow, true},
    {"SLOPE", R_CalcValueMethod::kSlope, false},
    {"DEFINED", R_CalcValueMethod::kDefined, false},
    {"ABOVE", R_CalcValueMethod::kAbove, false},
    {"BELOW", R_CalcValueMethod::kBelow, false},
    {"AGE_ABOVE", R_CalcValueMethod::kAgeAbove, false},
    {"AGE_BELOW", R_CalcValueMethod::kAgeBelow, false},
    {"X_ABOVE", R_CalcValueMethod::kXAbove, false},
    {"X_BELOW", R_CalcValueMethod::kXBelow, false},
    {"MAX", R_CalcValueMethod::kMax, false},
    {"MIN", R_CalcValueMethod::kMin, false},
    {"FIRST_DEFINED", R_CalcValueMethod::kFirstDefined, false},
    {"LAST_DEFINED", R_CalcValueMethod::kLastDefined, false},
    {"FIRST_VISIT", R_CalcValueMethod::kFirstVisit, false},
    {"LAST_VISIT", R_CalcValueMethod::kLastVisit, false},
    {"AVG", R_CalcValueMethod::kAvg, false},
    {"STDEV", R_CalcValueMethod::kStdev, false},
    {"AGE", R_CalcValueMethod::kAge, false},
    {"X", R_CalcValueMethod::kX, false},
    {"IS_POINT", R_CalcValueMethod::kIsPoint, false},
    {"ABOVEOR", R_CalcValueMethod::kAboveOr, false},
    {"BELOWOR", R_CalcValueMethod::kBelowOr, false},
    {"AGE_ABOVEOR", R_CalcValueMethod::kAgeAboveOr, false},
    {"AGE_BELOWOR", R_CalcValueMethod::kAgeBelowOr, false},
    {"X_ABOVEOR", R_CalcValueMethod::kXAboveOr, false},
    {"X_BELOWOR", R_CalcValueMethod::kXBelowOr, false},
    {"VAL_BY_P", R_CalcValueMethod::kValByP, false},
    {"IS_LAST_VISIT", R_CalcValueMethod::kIsLastVisit, false},
    {"Y", R_CalcValueMethod::kY, false},
};

// Only ASCII letters and '_' count, so digits end the name: "P3" parses as the name "P" with no
// argument, because the character after the name is not '['.
bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Which cell a threshold or window tests.
enum class Cell { Y, X, Age };

// Returns a reference into the item, so callers read and compare the live cell. Any Cell other
// than X or Age falls through to y.
const R_Number& cellOf(const R_CalcItem& item, Cell cell) {
    switch (cell) {
        case Cell::X: return item.x;
        case Cell::Age: return item.age;
        default: return item.y;
    }
}

// Comparison of a threshold method: true when the cell value passes.
enum class Test { Above, Below, AboveOr, BelowOr };

// The plain tests are strict and the Or variants include equality. With t = 5, v = 5 passes
// AboveOr and BelowOr but neither Above nor Below.
bool passes(double v, double t, Test test) {
    switch (test) {
        case Test::Above: return v > t;
        case Test::Below: return v < t;
        case Test::AboveOr: return v >= t;
        default: return v <= t;
    }
}

// The threshold methods: which cell they test and how.
struct ThresholdRow {
    // Matched by applyMethod, which scans this table before any other dispatch. The codes found
    // here never reach applyToList or applyToScalar.
    int code;
    Cell cell;
    Test test;
};

// Twelve rows: the four tests for each of the three cells.
const ThresholdRow kThresholds[] = {
    {R_CalcValueMethod::kAbove, Cell::Y, Test::Above},
    {R_CalcValueMethod::kBelow, Cell::Y, Test::Below},
    {R_CalcValueMethod::kAboveOr, Cell::Y, Test::AboveOr},
    {R_CalcValueMethod::kBelowOr, Cell::Y, Test::BelowOr},
    {R_CalcValueMethod::kAgeAbove, Cell::Age, Test::Above},
    {R_CalcValueMethod::kAgeBelow, Cell::Age, Test::Below},
    {R_CalcValueMethod::kAgeAboveOr, Cell::Age, Test::AboveOr},
    {R_CalcValueMethod::kAgeBelowOr, Cell::Age, Test::BelowOr},
    {R_CalcValueMethod::kXAbove, Cell::X, Test::Above},
    {R_CalcValueMethod::kXBelow, Cell::X, Test::Below},
    {R_CalcValueMethod::kXAboveOr, Cell::X, Test::AboveOr},
    {R_CalcValueMethod::kXBelowOr, Cell::X, Test::BelowOr},
};

// Items that fail isComplete are still in the list but are not counted, so N can be less than
// getN().
int completeCount(const R_CalcValue& value) {
    int n = 0;
    for (int i = 0; i < value.getN(); ++i)
        if (value.getItem(i).isComplete()) ++n;
    return n;
}

// Keeps the nearest complete item from start in direction step, or none.
void keepNearest(R_CalcValue& value, int start, int step) {
    // Walks from start by step until the index leaves 0..getN()-1. With step -1 and start 3, it
    // tests items 3, 2, 1 and 0 in that order.
    for (int k = start; k >= 0 && k < value.getN(); k += step) {
        if (value.getItem(k).isComplete()) {
            value.keepOnlyItem(k);
            return;
        }
    }
    // No complete item lies in that direction, so the whole value becomes undefined.
    value.clear();
}

void threshold(R_CalcValue& value, const R_Number& t, Cell cell, Test test) {
    // An undefined limit, as from a word with no "[...]", makes the whole value undefined.
    if (!t.isDefined()) {
        value.clear();
        return;
    }
    double limit = t.get();
    if (value.isScalar()) {
        // A scalar has only a y. A test on x or age therefore always clears it, and so does a y
        // that fails the test.
        if (cell != Cell::Y || !passes(value.getScalar().get(), limit, test)) value.clear();
        return;
    }
    for (int i = 0; i < value.getN(); ++i) {
        R_CalcItem& item = value.getItem(i);
        // Failing items lose only their y. With ABOVE[10] and complete items with y 8 and 12, only
        // the item with 8 is cleared.
        if (item.isComplete() && !passes(cellOf(item, cell).get(), limit, test)) item.clearY();
    }
}

void window(R_CalcValue& value, const R_Number& t, Cell cell, int visit) {
    // The window needs a list, a defined half-width, and a current record that is in range and
    // complete. Anything else clears the value.
    if (!value.isXY() || !t.isDefined() || visit < 0 || visit >= value.getN() ||
        !value.getItem(visit).isComplete()) {
        value.clear();
        return;
    }
    double centre = cellOf(value.getItem(visit), cell).get();
    double lo = centre - t.get();
    // The window is closed and centred on the current record's cell. With centre age 5 and
    // argument 1, ages 4 through 6 inclusive stay.
    double hi = centre + t.get();
    for (int i = 0; i < value.getN(); ++i) {
        R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        double v = cellOf(item, cell).get();
        // A negative half-width puts lo above hi, so every complete item is cleared, the current
        // one included.
        if (v < lo || v > hi) item.clearY();
    }
}

// Least-squares slope of y on x over the complete items; undefined for fewer
// than two items or when every x is the same (the slope does not exist).
void slope(R_CalcValue& value) {
    // Only complete items contribute, as x/y pairs in list order.
    std::vector<double> xs, ys;
    for (int i = 0; i < value.getN(); ++i) {
        const R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        xs.push_back(item.x.get());
        ys.push_back(item.y.get());
    }
    bool varies = false;
    // varies stays false for an empty xs without touching front(), so the next test covers both
    // the empty case and the constant-x case.
    for (double x : xs) varies = varies || x != xs.front();
    if (xs.size() < 2 || !varies) {
        value.clear();
        return;
    }
    double n = static_cast<double>(xs.size());
    double mx = 0, my = 0;
    // The means are computed first so that the sums below work on deviations.
    for (size_t i = 0; i < xs.size(); ++i) mx += xs[i], my += ys[i];
    mx /= n, my /= n;
    // Centred sums: the same slope as (Sxy - Sx*Sy/n) / (Sxx - Sx*Sx/n),
    // without cancellation.
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        // Example: the points (1,2), (2,4) and (3,6) give mx 2 and my 4. The sums are sxy 4 and
        // sxx 2, so the slope is 2.
        sxy += (xs[i] - mx) * (ys[i] - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
    }
    // A second guard against dividing by zero, after the varies check.
    if (sxx == 0.0) {
        value.clear();
        return;
    }
    // The list is replaced by one number, so the words after SLOPE work on a scalar.
    value.setDouble(sxy / sxx);
}

// Gives the mean of y over complete items, or with stdev the sample standard deviation. The
// deviation needs two items and the mean one; fewer clears the value.
void average(R_CalcValue& value, bool stdev) {
    double n = 0, sum = 0;
    for (int i = 0; i < value.getN(); ++i) {
        const R_CalcItem& item = value.getItem(i);
        if (item.isComplete()) n += 1, sum += item.y.get();
    }
    // Example: a single complete item gives its own y for AVG but an undefined STDEV.
    if (n < (stdev ? 2 : 1)) {
        value.clear();
        return;
    }
    double mean = sum / n;
    if (!stdev) {
        value.setDouble(mean);
        return;
    }
    // Sample standard deviation over centred values, so the radicand never
    // drops below zero; equal values give exactly 0.
    double ss = 0;
    bool seen = false, varies = false;
    double first = 0;
    for (int i = 0; i < value.getN(); ++i) {
        const R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        double y = item.y.get();
        if (!seen) first = y, seen = true;
        varies = varies || y != first;
        ss += (y - mean) * (y - mean);
    }
    // Forces 0 when every y is equal, because rounding in mean could otherwise leave a tiny
    // positive sum.
    if (!varies) ss = 0;
    // The divisor is n - 1. For y values 2 and 4: mean 3, ss 2, radicand 2, result about 1.414.
    double radicand = ss / (n - 1);
    value.setDouble(std::sqrt(radicand > 0.0 ? radicand : 0.0));
}

// Keeps the first (or last) n complete items.
void keepDefined(R_CalcValue& value, int n, bool fromStart) {
    // Only complete items count toward n, and incomplete ones are skipped untouched. With n 0 or
    // negative, every complete item loses its y.
    int kept = 0;
    int count = value.getN();
    for (int k = 0; k < count; ++k) {
        // When counting from the end, k maps to the reverse index: with count 5, items are visited
        // as 4, 3, 2, 1, 0.
        int i = fromStart ? k : count - 1 - k;
        R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        if (kept < n) {
            ++kept;
        } else {
            item.clearY();
        }
    }
}

// The reference data for a proband of this sex at this age for the
// variable's x/y reference; none when no reference matches.
const R_RefData* referenceData(const R_CalcValueMethod::Context& ctx, const R_Number& age) {
    // Checks the index against the statistics' variable count before calling getVariable. A
    // missing file also gives no data.
    if (!ctx.file || ctx.varIndex < 0 || ctx.varIndex >= ctx.file->getStatistics().getVarCount())
        return nullptr;
    const R_Variable& variable = ctx.file->getVariable(ctx.varIndex);
    // The match uses the sex, the age that is passed in (not ctx.age for list items) and the
    // variable's x/y reference. A negative index means no match.
    int index = ctx.file->findReference(ctx.sex, age, variable.getXYRef());
    if (index < 0) return nullptr;
    return &ctx.file->getReference(index).getData();
}

// The same bounds test as referenceData, giving the variable itself or null.
const R_Variable* variableOf(const R_CalcValueMethod::Context& ctx) {
    if (!ctx.file || ctx.varIndex < 0 || ctx.varIndex >= ctx.file->getStatistics().getVarCount())
        return nullptr;
    return &ctx.file->getVariable(ctx.varIndex);
}

// Gives every complete item of a list the y that convert computes from the
// followed reference data for the item's age; an item without such data, or
// whose new y is undefined, becomes missing.
template <typename Convert>
void forEachReferencedItem(R_CalcValue& value, const R_CalcValueMethod::Context& ctx, Convert convert) {
    for (int i = 0; i < value.getN(); ++i) {
        R_CalcItem& item = value.getItem(i);
        if (!item.isComplete()) continue;
        // The lookup is repeated for each item because each item carries its own age.
        const R_RefData* data = referenceData(ctx, item.age);
        if (data && data->isFollowed()) {
            // convert may change the item's other cells before this assignment replaces y.
            item.y = convert(*data, item);
        } else {
            item.clearY();
        }
    }
}

// SD scores against the growth references: per complete item of a followed
// variable at the item's age, or of an anamnestic scalar at the evaluation age.
void sdScores(R_CalcValue& value, const R_CalcValueMethod::Context& ctx) {
    const R_Variable* variable = variableOf(ctx);
    if (value.isScalar()) {
        // A scalar uses the context's evaluation age. A score comes only when both the variable
        // and its reference data are anamnestic; otherwise the value is cleared.
        const R_RefData* data = variable && variable->isAnamnestic() ? referenceData(ctx, ctx.age) : nullptr;
        if (!data || !data->isAnamnestic()) {
            value.clear();
            return;
        }
        R_Number sd;
        data->anamnesticSd(sd, value.getScalar());
        value.setValue(sd);
        return;
    }
    // Lists need a followed variable; anything else becomes undefined.
    if (!variable || !variable->isFollowed()) {
        value.clear();
        return;
    }
    bool list = variable->isList();
    forEachReferencedItem(value, ctx, [list](const R_RefData& data, R_CalcItem& item) {
        R_Number sd;
        // followedSd reads x and y before the next line overwrites x. Swapping them would pass the
        // wrong x.
        data.followedSd(sd, item.x, item.y);
        // A list variable keeps its item's value in x.
        if (sd.isDefined() && list) item.x = item.y;
        // forEachReferencedItem stores this as item.y. For list variables, item.x already holds
        // the old y by then.
        return sd;
    });
}

void percentiles(R_CalcValue& value, const R_CalcValueMethod::Context& ctx) {
    // Works through SD scores first. sdToPercentile then converts in place, on the scalar cell or
    // on the y of every item, complete or not.
    sdScores(value, ctx);
    if (value.isScalar()) {
        R_Probability::sdToPercentile(value.scalarCell());
    } else if (value.isXY()) {
        for (int i = 0; i < value.getN(); ++i) R_Probability::sdToPercentile(value.getItem(i).y);
    }
}

// The reference value at percentile t for each complete item, at its age and x.
void valuesByPercentile(R_CalcValue& value, const R_Number& t, const R_CalcValueMethod::Context& ctx) {
    // The percentile is converted in a copy, so the caller's argument stays as given. An undefined
    // or unconvertible percentile clears the value.
    R_Number sd = t;
    R_Probability::percentileToSd(sd);
    if (!value.isXY() || !sd.isDefined()) {
        value.clear();
        return;
    }
    // sd is captured by reference; it outlives the call because forEachReferencedItem finishes
    // before this function returns.
    forEachReferencedItem(value, ctx, [&sd](const R_RefData& data, R_CalcItem& item) {
        R_Number y;
        data.followedValueAtSd(y, sd, item.x);
        return y;
    });
}

// Dispatch for list values, reached only by codes that are not thresholds.
void applyToList(R_CalcValue& value, int code, const R_Number& arg, const R_CalcValueMethod::Context& ctx) {
    int count = value.getN();
    // The current record index. At -1 (none), every record-relative case below finds it out of
    // range.
    int v = ctx.visit;
    switch (code) {
        case R_CalcValueMethod::kP: percentiles(value, ctx); break;
        case R_CalcValueMethod::kSD: sdScores(value, ctx); break;
        case R_CalcValueMethod::kValByP: valuesByPercentile(value, arg, ctx); break;
        case R_CalcValueMethod::kN: value.setInt(completeCount(value)); break;
        case R_CalcValueMethod::kPrev:
            // PREV needs a record before the current one. At v 0 there is none and the value
            // clears; otherwise the search starts at v - 1 and skips incomplete items.
            if (v >= 1 && v < count) {
                keepNearest(value, v - 1, -1);
            } else {
                value.clear();
            }
            break;
        case R_CalcValueMethod::kNext:
            // NEXT needs v below the last index, and it searches forward from v + 1.
            if (v >= 0 && v < count - 1) {
                keepNearest(value, v + 1, +1);
            } else {
                value.clear();
            }
            break;
        case R_CalcValueMethod::kNow:
            if (v >= 0 && v < count) {
                // NOW keeps the current record without checking isComplete, unlike PREV and NEXT.
                value.keepOnlyItem(v);
            } else {
                value.clear();
            }
            break;
        case R_CalcValueMethod::kXWindow: window(value, arg, Cell::X, v); break;
        case R_CalcValueMethod::kAgeWindow: window(value, arg, Cell::Age, v); break;
        case R_CalcValueMethod::kSlope: slope(value); break;
        case R_CalcValueMethod::kDefined: {
            int single = value.singleItemIndex();
            // When singleItemIndex finds an item, its y becomes 1. Otherwise every item's y
            // becomes a boolean telling whether it was defined.
            if (single >= 0) {
                value.getItem(single).y.set(1.0);
            } else {
                for (int i = 0; i < count; ++i) {
                    R_Number& y = value.getItem(i).y;
                    y.setBool(y.isDefined());
                }
            }
            break;
        }
        case R_CalcValueMethod::kMax:
        // MAX and MIN leave a list unchanged at this point.
        case R_CalcValueMethod::kMin: break;
        case R_CalcValueMethod::kFirstDefined:
            // countArgument gives 1 when there is no argument, so a plain FIRST_DEFINED keeps one
            // complete item.
            keepDefined(value, R_CalcValueMethod::countArgument(arg), true);
            break;
        case R_CalcValueMethod::kLastDefined:
            keepDefined(value, R_CalcValueMethod::countArgument(arg), false);
            break;
        case R_CalcValueMethod::kFirstVisit: {
            // Counts by position, complete or not: with n 2, only items 0 and 1 keep their y.
            long long n = R_CalcValueMethod::countArgument(arg);
            for (int i = 0; i < count; ++i)
                if (i >= n) value.getItem(i).clearY();
            break;
        }
        case R_CalcValueMethod::kLastVisit: {
            // Example: with count 5 and n 2, first is 3, so items 0 to 2 lose their y.
            long long first = static_cast<long long>(count) - R_CalcValueMethod::countArgument(arg);
            for (int i = 0; i < count; ++i)
                if (i < first) value.getItem(i).clearY();
            break;
        }
        case R_CalcValueMethod::kAvg: average(value, false); break;
        case R_CalcValueMethod::kStdev: average(value, true); break;
        case R_CalcValueMethod::kAge:
        case R_CalcValueMethod::kX:
            for (int i = 0; i < count; ++i) {
                R_CalcItem& item = value.getItem(i);
                // Copies the age or x cell into y, only for complete items.
                if (item.isComplete()) item.y = code == R_CalcValueMethod::kAge ? item.age : item.x;
            }
            break;
        case R_CalcValueMethod::kIsPoint: value.setInt(value.singleItemIndex() >= 0 ? 1 : 0); break;
        case R_CalcValueMethod::kIsLastVisit:
            // True only when the list's last record is complete, whatever the context's current
            // record is.
            value.setInt(count > 0 && value.getItem(count - 1).isComplete() ? 1 : 0);
            break;
        // Any other code, kUnknown included, clears the value.
        default: value.clear(); break;
    }
}

// A scalar handles P, SD, DEFINED, IS_POINT and IS_LAST_VISIT. FIRST_DEFINED and LAST_DEFINED
// leave it as is, and every other code clears it.
void applyToScalar(R_CalcValue& value, int code, const R_CalcValueMethod::Context& ctx) {
    switch (code) {
        case R_CalcValueMethod::kP: percentiles(value, ctx); break;
        case R_CalcValueMethod::kSD: sdScores(value, ctx); break;
        case R_CalcValueMethod::kDefined: value.setInt(1); break;
        case R_CalcValueMethod::kFirstDefined:
        case R_CalcValueMethod::kLastDefined: break;
        case R_CalcValueMethod::kIsPoint:
        case R_CalcValueMethod::kIsLastVisit: value.setInt(0); break;
        default: value.clear(); break;
    }
}

}  // namespace

int R_CalcValueMethod::Parse(std::string_view word, bool* relative, R_Number* argument) {
    size_t n = 0;
    while (n < word.size() && isNameChar(word[n])) ++n;
    std::string_view name = word.substr(0, n);
    if (argument) {
        argument->setUndefined();
        if (n < word.size() && word[n] == '[') {
            std::string_view rest = word.substr(n + 1);
            size_t close = rest.find(']');
            // The argument text runs from after '[' to the first ']'. When no ']' follows, find
            // gives npos and substr takes the rest of the word.
            argument->parse(rest.substr(0, close));
        }
    }
    // relative is reset before the early return on an empty name, so callers never read a stale
    // flag.
    if (relative) *relative = false;
    if (name.empty()) return kUnknown;
    // Linear search in table order; the first equal name decides.
    for (const MethodRow& row : kMethods) {
        if (name == row.name) {
            if (relative) *relative = row.relative;
            return row.code;
        }
    }
    return kUnknown;
}

int R_CalcValueMethod::countArgument(const R_Number& argument) {
    // An undefined or NaN argument counts as 1.
    if (!argument.isDefined() || std::isnan(argument.get())) return 1;
    double v = argument.get();
    // The clamp keeps the cast to int in range. Truncation goes toward zero: 2.9 gives 2 and -2.9
    // gives -2.
    if (v > 1e9) v = 1e9;
    if (v < -1e9) v = -1e9;
    return static_cast<int>(std::trunc(v));
}

void R_CalcValueMethod::applyMethod(R_CalcValue& value, int code, const R_Number& argument,
                                    const Context& context) {
    // Normalising first lets the isDefined and isXY tests below see a canonical value.
    value.normalize();
    if (!value.isDefined()) {
        // A count or a test of definedness over nothing is 0.
        if (code == kDefined || code == kN) value.setInt(0);
        return;
    }
    const ThresholdRow* row = nullptr;
    for (const ThresholdRow& t : kThresholds)
        if (t.code == code) row = &t;
    if (row) {
        threshold(value, argument, row->cell, row->test);
    } else if (value.isXY()) {
        applyToList(value, code, argument, context);
    } else {
        applyToScalar(value, code, context);
    }
    // Normalising again hands the next word a canonical value.
    value.normalize();
}

void R_CalcValueMethod::apply(R_CalcValue& value, std::string_view definition, int varindex,
                              const R_File& file, int sex, const R_Number& age, int visit) {
    R_REQUIRE(varindex >= 0, "method && varindex >= 0");
    Context context;
    context.file = &file;
    context.varIndex = varindex;
    context.sex = sex;
    context.age = age;
    context.visit = visit;
    apply(value, definition, context);
}

void R_CalcValueMethod::apply(R_CalcValue& value, std::string_view definition, const Context& context) {
    // Words are applied in order, and each gets a fresh argument from Parse. An unknown word
    // clears a defined value through the default cases.
    R_StringList words(definition);
    for (int i = 0; i < words.getCount(); ++i) {
        R_Number argument;
        int code = Parse(words.get(i), nullptr, &argument);
        applyMethod(value, code, argument, context);
    }
}

void R_CalcValueMethod::apply(R_CalcValue& value, std::string_view definition, const Context& context, Part part) {
    R_StringList words(definition);
    bool reached = false;  // the first relative word was met
    for (int i = 0; i < words.getCount(); ++i) {
        R_Number argument;
        bool relative = false;
        int code = Parse(words.get(i), &relative, &argument);
        reached = reached || relative;
        // Before the first relative word, only kBeforeRelative applies; from that word on, only
        // kFromRelative. For "SD NOW AVG", the first part runs SD and the second runs NOW and AVG.
        if (reached == (part == Part::kFromRelative)) applyMethod(value, code, argument, context);
    }
}
