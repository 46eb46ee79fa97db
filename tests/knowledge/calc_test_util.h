// Helpers of the evaluation tests: building list values from rows and writing
// a value as a short text ("?" undefined, "7" a scalar, "[1,?,3]" the y cells
// of a list with "?" for missing items).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "r_calcvalue.h"

namespace calc_test {

using Cell = std::optional<double>;

struct ItemRow {
    Cell x;
    Cell y;
    Cell age;
};

inline R_Number number(Cell c) { return c ? R_Number(*c) : R_Number(); }

// A list value of the given items, normalised as every operation leaves it.
inline R_CalcValue list(const std::vector<ItemRow>& rows) {
    R_CalcValue v;
    v.resize(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        R_CalcItem& item = v.itemAt(static_cast<int>(i));
        item.x = number(rows[i].x);
        item.y = number(rows[i].y);
        item.age = number(rows[i].age);
    }
    v.normalize();
    return v;
}

// A list whose item i has x = 10 + i, age = 1 + i and the given y.
inline R_CalcValue ys(const std::vector<Cell>& y) {
    std::vector<ItemRow> rows;
    for (size_t i = 0; i < y.size(); ++i) rows.push_back({10.0 + double(i), y[i], 1.0 + double(i)});
    return list(rows);
}

inline R_CalcValue scalar(double x) {
    R_CalcValue v;
    v.setDouble(x);
    return v;
}

inline std::string describe(const R_CalcValue& v) {
    if (v.isScalar()) return v.getScalar().format();
    if (!v.isXY()) return "?";
    std::string s = "[";
    for (int i = 0; i < v.getN(); ++i) {
        if (i) s += ",";
        s += v.getItem(i).y.format();
    }
    return s + "]";
}

}  // namespace calc_test
