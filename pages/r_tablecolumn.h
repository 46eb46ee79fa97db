// R_TableColumn: one column of a knowledge-text table: a date, a value computed
// by its equation (written as a number, a percentile or an SD score), the text
// of a list item chosen by a computed value, or an empty separator. The column
// is an equation: its own equation is the column's method.
// Flags: the low four bits hold the type code (1 date, 2 separator, 3 values,
// 4 list); 16 means percentiles, 32 SD scores.
// Binary form: the byte 64, the flags, then by type: date: header, format;
// values: header, equation, precision; list: header, equation, format.
#pragma once

#include <string>

#include "r_equation.h"
#include "r_integer.h"
#include "r_number.h"
#include "r_string.h"

class R_Date;
class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLParameters;
class R_XMLTextOutput;

class R_TableColumn : public R_Equation {
public:
    static constexpr int kRecordCode = 64;
    // Type codes of the flags.
    static constexpr int kTypeDate = 1;
    static constexpr int kTypeSeparator = 2;
    static constexpr int kTypeValues = 3;
    static constexpr int kTypeList = 4;
    static constexpr int32_t kTypeMask = 15;
    static constexpr int32_t kPercentiles = 16;
    static constexpr int32_t kSd = 32;
    // Kinds the table renders by.
    enum Kind { kSeparatorKind = 0, kDateKind = 1, kListKind = 2, kValuesKind = 3 };

    // From the attributes of a "column" element; whether they form a valid
    // column of their "type" (see the table of rules in the source).
    bool LoadXML(const R_XMLParameters& attributes, const R_File& file);
    void WriteXML(R_XMLTextOutput& out, const R_File& file) const;
    // Ok-flag rule; a first byte other than 64 clears good.
    void readBinary(R_InputStream& in, bool& good);
    void writeBinary(R_OutputStream& out) const;

    Kind getKind() const;
    // Values and list columns compute their cells.
    bool isComputed() const { return getKind() == kValuesKind || getKind() == kListKind; }
    const R_String& getHeader() const { return header; }
    const R_String& getFormat() const { return format; }
    // The index of the followed list variable that the format names, or -1.
    int listVariable(const R_File& file) const;

    // Cell texts; empty for an undefined number or date.
    std::string formatValue(const R_Number& number) const;
    // The text of the item with this value of the list variable that the
    // format names; empty when it names no followed list variable.
    std::string formatList(const R_Number& number, const R_File& file) const;
    // The date in the format text, or "%d. %m. %Y" when that is empty.
    std::string formatDate(const R_Date& date) const;

private:
    int typeCode() const { return flags.get() & kTypeMask; }

    R_String header;
    R_String format;
    R_Number precision;
    R_Integer flags;
};
