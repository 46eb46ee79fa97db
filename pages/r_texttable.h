// R_TextTable: a table block of a knowledge text showing the proband's
// measurements: one row per shown record and one column per column definition
// (normal layout), or one column per shown record in chunks of the output's
// inverted column count (inverted layout). The row selector, an equation,
// decides which records are shown; without one a record is shown when some
// computed column has a value for it.
// Invariants: the column list is filled once (parseBody or readBinary); flag 1
// means the inverted layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "r_calcvalue.h"
#include "r_equation.h"
#include "r_integer.h"
#include "r_tablecolumn.h"
#include "r_text.h"
#include "r_xmlrecipient.h"

class R_TextTable : public R_Text, public R_XMLRecipient {
public:
    static constexpr int32_t kInverted = 1;

    R_TextTable() : R_Text(kTable) {}

    // The content: "select" (attribute "method") and "column" elements.
    void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) override;
    // Ok-flag rule: flags, count, and when the count is above 0 the selector
    // and the columns. A count of 0 or less, or more than the stream can hold,
    // clears ok.
    void readBinary(R_InputStream& in, bool& ok) override;
    // "mode" = "inverted" gives the inverted layout; anything else the normal one.
    void readAttributes(const R_XMLParameters& attributes, const R_File& file) override;
    void writeBody(R_XMLTextOutput& out, const R_File& file) const override;
    void writeBinary(R_OutputStream& out) const override;
    void writeAttributes(R_XMLTextOutput& out, const R_File& file) const override;
    int layoutKind() const override { return 5; }
    char typeTag() const override { return '5'; }
    const char* elementName() const override { return "table"; }
    bool isEmptyElement() const override { return false; }
    // Writes the table; false when it has no column (nothing written).
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    bool isInverted() const { return flags.testBits(kInverted); }
    int getColumnCount() const { return static_cast<int>(columns.size()); }
    const R_TableColumn& getColumn(int index) const;
    const R_Equation& getSelector() const { return selector; }

private:
    // What one rendering works with: the computed value of every column and
    // the records shown, in record order.
    struct Rendering {
        std::vector<R_CalcValue> values;
        std::vector<int> shown;
    };
    void compute(Rendering& r, const R_File& file, const R_Proband& proband, const R_Number& age) const;
    void writeCell(R_OutputInterface& out, const Rendering& r, const R_File& file, const R_Proband& proband,
                   int column, int record, int row, int col, int mode) const;
    void writeHeaderCell(R_OutputInterface& out, int column, int row, int col, int mode) const;
    void writeEmptyCell(R_OutputInterface& out, int column, int row, int col, int mode) const;
    void writeNormal(R_OutputInterface& out, const Rendering& r, const R_File& file, const R_Proband& proband) const;
    void writeInverted(R_OutputInterface& out, const Rendering& r, const R_File& file,
                       const R_Proband& proband) const;

    std::vector<std::unique_ptr<R_TableColumn>> columns;
    bool loaded = false;
    R_Equation selector;
    R_Integer flags;
    // Only while parseBody runs.
    const R_File* STATS = nullptr;
    bool selectorGiven = false;
};
