// R_Variable: one variable definition of the knowledge file: its name, a word
// of property flags (scope, data kind, type, sex), the valid values (interval
// or list), the unit and print precision, the calculation methods of a
// calculated variable, the x/y reference of the growth references that
// evaluate it and a help identifier. The identifier itself is held by the file
// statistics at the variable's index.
// Invariants: one load per object (XML or binary); the own index is -1 until
// the identifier was found in the statistics.
#pragma once

#include <string>

#include "r_equation.h"
#include "r_integer.h"
#include "r_interval.h"
#include "r_list.h"
#include "r_number.h"
#include "r_string.h"
#include "r_xmlrecipient.h"
#include "r_xyvar.h"

class R_FileStatistics;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLParser;
class R_XMLTextOutput;

class R_Variable : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 8;

    // Property flag bits.
    static constexpr int32_t kAnamnestic = 0x01;
    static constexpr int32_t kList = 0x02;
    static constexpr int32_t kCalculated = 0x04;
    static constexpr int32_t kFemale = 0x08;
    static constexpr int32_t kMale = 0x10;
    static constexpr int32_t kFollowed = 0x20;
    static constexpr int32_t kReal = 0x40;
    static constexpr int32_t kMeasured = 0x80;
    static constexpr int32_t kIndex = 0x100;
    static constexpr int32_t kAge = 0x200;

    R_Variable();
    ~R_Variable() override;

    // Loads the content of a "var" element (precondition "textXML"). Messages
    // go to reporter; false when any element or any consistency check failed.
    bool LoadXML(const char* textXML, const R_FileStatistics& statistics, R_XMLErrorReporter* reporter);
    // Sets the own index and reads the variable record (ok-flag rule).
    void ReadBinary(int index, R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;
    void WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const;

    bool isAnamnestic() const { return properties.testBits(kAnamnestic); }
    bool isList() const { return properties.testBits(kList); }
    bool isCalculated() const { return properties.testBits(kCalculated); }
    bool isFemale() const { return properties.testBits(kFemale); }
    bool isMale() const { return properties.testBits(kMale); }
    bool isFollowed() const { return properties.testBits(kFollowed); }
    bool isReal() const { return properties.testBits(kReal); }
    bool isMeasured() const { return properties.testBits(kMeasured); }
    bool isIndex() const { return properties.testBits(kIndex); }
    bool isAge() const { return properties.testBits(kAge); }
    // 0 boy, 1 girl, any other code (sex unknown) true.
    bool isOfSex(int sexCode) const;
    bool isXOfXYRef() const { return isFollowed() && xyref.getX() == index; }
    bool isYOfXYRef() const { return isFollowed() && xyref.getY() == index; }

    int32_t getProperties() const { return properties.get(); }
    int getIndex() const { return index; }
    const R_String& getName() const { return name; }
    const R_List& getList() const { return list; }
    const R_Equation& getMethods() const { return methods; }
    const R_Interval& getInterval() const { return interval; }
    const R_String& getUnit() const { return unit; }
    const R_Number& getPrecision() const { return precision; }
    const R_XYVar& getXYRef() const { return xyref; }
    const R_String& getHelpId() const { return helpid; }

    // The value as text: "" when it is undefined or not a valid value; a list
    // variable's item text; else the value rounded to the precision (or "%g"),
    // followed by a blank and the unit when withUnit and the unit is not empty.
    std::string formatValue(const R_Number& value, bool withUnit) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

private:
    const char* processProperties(const R_XMLParameters& params);

    R_Integer properties;
    R_String name;
    R_List list;
    R_Equation methods;
    R_Interval interval;
    R_String unit;
    R_Number precision;
    R_XYVar xyref;
    R_String helpid;
    int index = -1;
    bool methodsLoaded = false;
    bool listLoaded = false;
    bool xyrefLoaded = false;
    // Only while an XML load runs.
    const R_FileStatistics* stats = nullptr;
    R_XMLErrorReporter* reporter = nullptr;
};
