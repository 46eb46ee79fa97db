// R_Text (see r_text.h): the block's condition and the empty defaults of the
// block operations.
#include "r_text.h"

#include "r_calcresults.h"
#include "r_file.h"

// Defaults for blocks without a body, binary data or attributes: they read and write nothing and
// leave the ok flag as it is.
void R_Text::parseBody(const std::string&, const R_File&, R_XMLErrorReporter*) {}
void R_Text::readBinary(R_InputStream&, bool&) {}
void R_Text::readAttributes(const R_XMLParameters&, const R_File&) {}
void R_Text::writeBody(R_XMLTextOutput&, const R_File&) const {}
void R_Text::writeBinary(R_OutputStream&) const {}
void R_Text::writeAttributes(R_XMLTextOutput&, const R_File&) const {}

void R_Text::readCondition(R_InputStream& in, bool& ok) {
    // Skipped once ok is cleared, so nothing more is read after an earlier failure.
    if (ok) condition_.ReadBinary(in, ok);
}

void R_Text::writeCondition(R_OutputStream& out) const { condition_.WriteBinary(out); }

bool R_Text::parseCondition(const char* text, const R_File& file) {
    if (!text || !*text) return true;
    return condition_.LoadText(text, file.getStatistics());
}

bool R_Text::conditionHolds(const R_File& file, const R_Proband& proband, const R_Number& age) const {
    if (!hasCondition()) return true;
    R_CalcResults results(condition_);
    // An evaluation that fails hides the block just as a false result does.
    return results.evaluate(file, proband, age, -1, 0) && results.values().isTrue();
}
