// R_GraphRefData: the reference data item of one graph block: which growth
// reference the block draws behind the child's values and how: a fixed sex
// (else the child's), a fixed age for choosing the reference, whether the
// reference data are shown, and an x range that selects the axis variant.
// Invariant: flag 8 (defined) is set once the item was loaded from XML or read
// from the binary form; the sex bits are set only by a load.
// Binary form: the flag word, then age, x_from and x_to.
#pragma once

#include <cstdint>

#include "r_integer.h"
#include "r_number.h"

class R_InputStream;
class R_OutputStream;
class R_XMLParameters;
class R_XMLTextOutput;

constexpr int32_t R_graphRefMale = 1;
constexpr int32_t R_graphRefFemale = 2;
constexpr int32_t R_graphRefShow = 4;
constexpr int32_t R_graphRefDefined = 8;

class R_GraphRefData {
public:
    // Reads "age", "sex" ("male" or "female"), "show" ("yes") and "x_from",
    // "x_to" from the attributes of the open element; always true.
    bool LoadXML(const R_XMLParameters& attributes);
    // The attributes of the refdata element: "age" when defined, "sex" when
    // one is set, "show" always, "x_from" and "x_to" only together.
    void WriteXML(R_XMLTextOutput& out) const;
    // ok-flag rule; a successful read marks the item defined.
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;

    const R_Number& getAge() const { return age; }
    bool isShow() const { return flags.testBits(R_graphRefShow); }
    bool isDefined() const { return flags.testBits(R_graphRefDefined); }
    bool hasSex() const { return flags.testBits(R_graphRefMale | R_graphRefFemale); }
    // 0 boys, 1 girls; precondition "flags.isFlag(R_graphRefFemale)" without a sex.
    int getSex() const;
    bool isRangeX() const { return x_from.isDefined() && x_to.isDefined(); }
    // Both: precondition "isRangeX()".
    double getXFrom() const;
    double getXTo() const;

private:
    R_Integer flags;
    R_Number age;
    R_Number x_from;
    R_Number x_to;
};
