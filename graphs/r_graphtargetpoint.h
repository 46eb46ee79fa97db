// R_GraphTargetPoint: one named target value of a graph block (a single
// target, or one end of a target range): the equation that computes it and the
// name printed beside its mark.
// Invariant: defined exactly when the name is not empty and the equation
// loaded; every load starts from a fresh equation, so a block may retry a
// slot whose earlier load failed.
// Binary form (inside the block record): the name, then the equation.
#pragma once

#include <memory>

#include "r_equation.h"
#include "r_string.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLParameters;
class R_XMLTextOutput;

class R_GraphTargetPoint {
public:
    R_GraphTargetPoint();
    ~R_GraphTargetPoint();

    // The name from "name" (blanks trimmed), the equation from the text of
    // "method". True when both make a defined target.
    bool loadXML(const R_XMLParameters& attributes, const R_File& file);
    // ok-flag rule; an equation that does not hold exactly one method clears ok.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;
    // The "name" and "method" attributes of the open element.
    void writeXML(R_XMLTextOutput& out, const R_File& file) const;

    bool isDefined() const { return name.length() >= 1 && equation->IsOk(); }
    const R_Equation& getEquation() const { return *equation; }
    const R_String& getName() const { return name; }

private:
    std::unique_ptr<R_Equation> equation;
    R_String name;
};
