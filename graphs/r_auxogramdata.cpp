// R_AuxogramData (see r_auxogramdata.h).
#include "r_auxogramdata.h"

#include <algorithm>
#include <cmath>

#include "r_assert.h"
#include "r_auxogramline.h"
#include "r_calcresults.h"
#include "r_date.h"
#include "r_file.h"
#include "r_filestatistics.h"
#include "r_outputinterface.h"
#include "r_probability.h"
#include "r_proband.h"
#include "r_variable.h"

namespace {

// A scalar within 6 SD, or a list with at least one complete item within 6 SD.
bool worthKeeping(const R_CalcValue& v) {
    // A scalar is kept only when it lies within 6 SD.
    if (v.isScalar()) return R_Probability::isWithin6Sd(v.getScalar());
    for (int i = 0; i < v.getN(); ++i) {
        const R_CalcItem& item = v.getItem(i);
        // A single complete item within 6 SD keeps the whole list. Incomplete items and those
        // beyond 6 SD do not count.
        if (item.isComplete() && R_Probability::isWithin6Sd(item.y)) return true;
    }
    return false;
}

}  // namespace

// A negative limit reserves nothing.
R_AuxogramData::R_AuxogramData(int lineLimit) : maxlines(lineLimit) {
    values.reserve(static_cast<size_t>(std::max(lineLimit, 0)));
}

bool R_AuxogramData::addLine(const R_AuxogramLine& line, const R_File& file, const R_Proband& proband,
                             const R_Number& age) {
    // Callers must stop adding once maxlines lines are stored.
    R_REQUIRE(getLineCount() < maxlines, "lines < maxlines");
    if (!line.ok()) return false;
    // A line that is not ok, fails to evaluate or is not worth keeping returns false before
    // anything is appended, so values and var_index always stay the same length.
    R_CalcResults results(line.getEquation());
    if (!results.evaluate(file, proband, age, -1, 0)) return false;
    if (!worthKeeping(results.values())) return false;
    // values and var_index grow together, so index l refers to the same line in both.
    values.emplace_back();
    values.back().copy(results.values());
    var_index.push_back(line.getVarIndex());
    return true;
}

bool R_AuxogramData::collectColumns(const R_Proband& proband) {
    // Resets the column state on each call. No lines or no records gives false with has_columns
    // false.
    columns.clear();
    has_columns = false;
    int records = proband.getRecordCount();
    if (values.empty() || records <= 0) return false;
    // When every line is a scalar, there are no per-record columns: has_columns stays false,
    // columns stays empty and the call succeeds.
    if (std::all_of(values.begin(), values.end(), [](const R_CalcValue& v) { return v.isScalar(); })) return true;
    has_columns = true;
    // A record becomes a column when at least one line has a complete item for it. For records 0
    // to 3 with nothing complete at record 2, columns is {0, 1, 3}.
    for (int r = 0; r < records; ++r) {
        for (int l = 0; l < getLineCount(); ++l) {
            const R_CalcItem* item = itemAt(l, r);
            if (item && item->isComplete()) {
                columns.push_back(r);
                break;
            }
        }
    }
    return !columns.empty();
}

const R_CalcItem* R_AuxogramData::itemAt(int line, int r) const {
    // A line's list may be shorter than the record count, so records beyond it give null.
    const R_CalcValue& v = values[static_cast<size_t>(line)];
    // The items are meant to be one per record, but nothing forces a
    // computed list to have as many: look only at items that exist.
    if (r < 0 || r >= v.getN()) return nullptr;
    return &v.getItem(r);
}

void R_AuxogramData::checkCell(int line, int column) const {
    R_REQUIRE(line >= 0 && line < getLineCount(), "line >= 0 && line < lines");
    R_REQUIRE(column >= 0 && column < getColumnCount(), "column >= 0 && column < columns");
}

bool R_AuxogramData::isDefined(int line, int column) const {
    checkCell(line, column);
    // Without columns, only scalar lines hold a value.
    if (!has_columns) return values[static_cast<size_t>(line)].isScalar();
    const R_CalcItem* item = itemAt(line, columns[static_cast<size_t>(column)]);
    return item && item->y.isDefined();
}

double R_AuxogramData::getValue(int line, int column) const {
    // getValue may only be asked for a defined cell, so it can read y without a check.
    R_REQUIRE(isDefined(line, column), "isDefined(line, column)");
    if (!has_columns) return values[static_cast<size_t>(line)].getScalar().get();
    return itemAt(line, columns[static_cast<size_t>(column)])->y.get();
}

bool R_AuxogramData::getValueRange(double& lowest, double& highest) const {
    bool any = false;
    for (int l = 0; l < getLineCount(); ++l) {
        for (int c = 0; c < getColumnCount(); ++c) {
            if (!isDefined(l, c)) continue;
            double v = getValue(l, c);
            // The first defined value seeds both bounds. If no cell is defined, lowest and highest
            // are left as passed in.
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    }
    return any;
}

int R_AuxogramData::getSDScale() const {
    double lowest = 0.0, highest = 0.0;
    if (!getValueRange(lowest, highest)) return 1;
    // Takes the larger magnitude of the two bounds, rounds it up and clamps it to 1..5. A range of
    // -2.3..1.1 gives 3, a value of 7.0 gives 5, and no values give 1.
    double m = std::max(highest, -lowest);
    return static_cast<int>(std::clamp(std::ceil(m), 1.0, 5.0));
}

std::string R_AuxogramData::getColumnHeader(const R_File& file, const R_Proband& proband, R_OutputInterface& out,
                                            int column) const {
    R_REQUIRE(column >= 0 && column < getColumnCount(), "column >= 0 && column < columns");
    // Scalar-only data has no per-record header.
    if (!has_columns) return "";
    int r = columns[static_cast<size_t>(column)];
    // A record date is preferred over its age. When the output gives no date format, the default
    // format is used.
    if (proband.getRecordDate(r).isDefined()) {
        const char* format = out.DateFormat();
        return proband.getRecordDate(r).format(format ? format : R_Date::kDefaultFormat);
    }
    const R_Number& age = proband.getRecordAge(r);
    // The age is formatted by the file's age variable.
    if (age.isDefined()) return file.getAgeVariable().formatValue(age, false);
    return "";
}

std::string R_AuxogramData::getLineName(const R_File& file, int line) const {
    R_REQUIRE(line >= 0 && line < getLineCount(), "line >= 0 && line < lines");
    int index = var_index[static_cast<size_t>(line)];
    // A variable index outside the file's variable count gives an empty name.
    if (index < 0 || index >= file.getStatistics().getVarCount()) return "";
    return file.getVariable(index).getName().str();
}
