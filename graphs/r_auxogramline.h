// R_AuxogramLine: one line (row) of an auxogram: the equation that computes
// the variable's SD scores for a proband and the index of the variable in the
// knowledge file, whose name labels the row.
// Invariant: the line is ok when the index is 0 or more and the equation
// exists and loaded; the writers and accessors require an ok line.
// Binary form: the byte 65, the variable index (R_Integer), the equation.
#pragma once

#include <memory>

#include "r_integer.h"

class R_Equation;
class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLParameters;
class R_XMLTextOutput;

class R_AuxogramLine {
public:
    static constexpr int kRecordCode = 65;

    // From the attributes of an "auxogramline" element: "var" names the
    // variable, "method" is the equation text. A missing attribute, an
    // unknown variable or an equation that does not load leaves the line not
    // ok.
    R_AuxogramLine(const R_XMLParameters& attributes, const R_File& file);
    // From the binary form when ok holds: a first byte other than 65 or a
    // damaged index or equation clears ok and leaves the line not ok.
    R_AuxogramLine(R_InputStream& in, bool& ok);
    ~R_AuxogramLine();
    R_AuxogramLine(const R_AuxogramLine&) = delete;
    R_AuxogramLine& operator=(const R_AuxogramLine&) = delete;

    bool ok() const;
    // Both: precondition "ok()".
    int getVarIndex() const;
    const R_Equation& getEquation() const;

    // Both: precondition "ok()". The XML form writes "var" (the variable's
    // identifier, which the XML constructor reads back) and "method".
    void writeBinary(R_OutputStream& out) const;
    void writeXML(R_XMLTextOutput& out, const R_File& file) const;

private:
    std::unique_ptr<R_Equation> equation;
    R_Integer var_index{-1};
};
