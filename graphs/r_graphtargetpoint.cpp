// R_GraphTargetPoint (see r_graphtargetpoint.h): the attribute and binary
// forms of a target value.
#include "r_graphtargetpoint.h"

#include <string>

#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

R_GraphTargetPoint::R_GraphTargetPoint() : equation(std::make_unique<R_Equation>()) {}

R_GraphTargetPoint::~R_GraphTargetPoint() = default;

bool R_GraphTargetPoint::loadXML(const R_XMLParameters& attributes, const R_File& file) {
    equation = std::make_unique<R_Equation>();
    const char* nameText = attributes.getParam("name");
    name.setTrimmed(nameText ? nameText : "");
    const char* method = attributes.getParam("method");
    // A missing "method" attribute leaves the fresh equation unloaded, so the target stays
    // undefined.
    bool loaded = method && equation->LoadText(method, file.getStatistics());
    // Even with a loaded equation, a name that trims to empty makes the load fail.
    return loaded && isDefined();
}

void R_GraphTargetPoint::readBinary(R_InputStream& in, bool& ok) {
    equation = std::make_unique<R_Equation>();
    name.read(in, ok);
    equation->ReadBinary(in, ok);
    // The method count is checked only after a successful read, so a failed read keeps ok false on
    // its own.
    if (ok && equation->MethodCount() != 1) ok = false;
}

void R_GraphTargetPoint::writeBinary(R_OutputStream& out) const {
    name.write(out);
    equation->WriteBinary(out);
}

void R_GraphTargetPoint::writeXML(R_XMLTextOutput& out, const R_File& file) const {
    std::string method;
    // Only the first method is written as text, matching readBinary's demand for exactly one.
    equation->ExpandFirst(method, file.getStatistics());
    out.putAttribute("name", name.str());
    out.putAttribute("method", method);
}
