// R_TextInsert (see r_textinsert.h).
#include "r_textinsert.h"

#include "r_assert.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

void R_TextInsert::readBinary(R_InputStream& in, bool& ok) {
    ref_.read(in, ok);
    // The ok flag follows the stream's state after the reference is read.
    setOk(ok);
}

void R_TextInsert::readAttributes(const R_XMLParameters& attributes, const R_File&) {
    const char* ref = attributes.getParam("ref");
    // A missing "ref" or a reference that setTrimmed rejects leaves the insert incomplete. The &&
    // keeps a null pointer away from setTrimmed.
    setOk(ref && ref_.setTrimmed(ref));
}

void R_TextInsert::writeBinary(R_OutputStream& out) const { ref_.write(out); }

void R_TextInsert::writeAttributes(R_XMLTextOutput& out, const R_File&) const { out.putAttribute("ref", ref_.str()); }

int R_TextInsert::layoutKind() const {
    // Callers must never ask an insert for its layout kind; the 7 after the failed precondition is
    // only the function's return value.
    R_REQUIRE(false, "insert blocks have no layout kind");
    return 7;
}

bool R_TextInsert::render(const R_File&, const R_Proband&, const R_Number&, R_OutputInterface&) const {
    // False tells the caller that this block wrote nothing of its own.
    return false;
}
