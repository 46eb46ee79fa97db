// R_AuxogramData: the values of an auxogram for one proband: per kept line
// the computed SD scores (a scalar, or a list with one item per measurement
// record) and the line's variable, and the columns: the records that have a
// value in at least one line, in record order.
// Invariants: at most maxlines lines are kept (addLine); the columns exist
// only after collectColumns found list lines; without columns every kept
// line is a scalar and there is one column.
#pragma once

#include <string>
#include <vector>

#include "r_calcvalue.h"

class R_AuxogramLine;
class R_File;
class R_Number;
class R_OutputInterface;
class R_Proband;

class R_AuxogramData {
public:
    explicit R_AuxogramData(int lineLimit);

    // Evaluates the line's equation for the proband at age (no current
    // record). The value is kept when the evaluation succeeds and it is a
    // scalar within 6 SD or a list with a complete item within 6 SD; returns
    // whether it was kept. A line that is not ok is not kept. Precondition
    // "lines < maxlines".
    bool addLine(const R_AuxogramLine& line, const R_File& file, const R_Proband& proband, const R_Number& age);
    // Finds the columns; false when there is nothing to draw (no kept line,
    // no records, or no record with a value in any line).
    bool collectColumns(const R_Proband& proband);

    int getLineCount() const { return static_cast<int>(values.size()); }
    // The collected columns, or 1 when there are none (all lines scalars).
    int getColumnCount() const { return has_columns ? static_cast<int>(columns.size()) : 1; }
    bool hasColumns() const { return has_columns; }
    // Preconditions "line >= 0 && line < lines" and
    // "column >= 0 && column < columns"; getValue also "isDefined(line, column)".
    bool isDefined(int line, int column) const;
    double getValue(int line, int column) const;
    // The lowest and highest defined cell; false when no cell is defined.
    bool getValueRange(double& lowest, double& highest) const;
    // The whole SD units (1 to 5) that the scale shows on each side of 0.
    int getSDScale() const;

    // The column's record date in the output's date format, else its age as
    // the age variable writes it, else empty; empty without columns.
    std::string getColumnHeader(const R_File& file, const R_Proband& proband, R_OutputInterface& out,
                                int column) const;
    // The name of the line's variable; empty for an index the file lacks.
    std::string getLineName(const R_File& file, int line) const;

private:
    void checkCell(int line, int column) const;
    // The line's item at record r, or nullptr when the value has none.
    const R_CalcItem* itemAt(int line, int r) const;

    int maxlines;
    std::vector<R_CalcValue> values;
    std::vector<int> var_index;
    std::vector<int> columns;
    bool has_columns = false;
};
