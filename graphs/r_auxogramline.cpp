// R_AuxogramLine (see r_auxogramline.h).
#include "r_auxogramline.h"

#include <string>

#include "r_assert.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

// The index stays -1 when "var" is absent, and the equation exists only when "method" is present,
// so a missing attribute leaves ok() false.
R_AuxogramLine::R_AuxogramLine(const R_XMLParameters& attributes, const R_File& file) {
    const R_FileStatistics& statistics = file.getStatistics();
    if (const char* var = attributes.getParam("var")) var_index.set(statistics.findVar(r_text::normalizedSpace(var)));
    if (const char* method = attributes.getParam("method")) {
        equation = std::make_unique<R_Equation>();
        equation->LoadText(method, statistics);
    }
}

// When ok is already false nothing is read and no equation is made, so the line is not ok.
R_AuxogramLine::R_AuxogramLine(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    equation = std::make_unique<R_Equation>();
    var_index.read(in, ok);
    equation->ReadBinary(in, ok);
    // Resetting the index makes ok() false even when the index itself was read, so a line from a
    // damaged stream is never used.
    if (!ok) var_index.set(-1);
}

R_AuxogramLine::~R_AuxogramLine() = default;

// All three must hold: a known index, an equation that exists, and an equation that loaded.
bool R_AuxogramLine::ok() const { return var_index.get() >= 0 && equation && equation->IsOk(); }

int R_AuxogramLine::getVarIndex() const {
    R_REQUIRE(ok(), "ok()");
    return var_index.get();
}

const R_Equation& R_AuxogramLine::getEquation() const {
    R_REQUIRE(ok(), "ok()");
    return *equation;
}

void R_AuxogramLine::writeBinary(R_OutputStream& out) const {
    R_REQUIRE(ok(), "ok()");
    out.putByte(kRecordCode);
    var_index.write(out);
    equation->WriteBinary(out);
}

void R_AuxogramLine::writeXML(R_XMLTextOutput& out, const R_File& file) const {
    R_REQUIRE(ok(), "ok()");
    const R_FileStatistics& statistics = file.getStatistics();
    int index = var_index.get();
    // An index at or beyond the file's variable count writes an empty "var".
    out.putAttribute("var", index < statistics.getVarCount() ? statistics.getVarId(index) : "");
    std::string method;
    equation->ExpandFirst(method, statistics);
    out.putAttribute("method", method);
}
