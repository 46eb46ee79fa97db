// R_TextHeader (see r_textheader.h).
#include "r_textheader.h"

#include "r_assert.h"
#include "r_outputinterface.h"
#include "r_xmltextoutput.h"

R_TextHeader::R_TextHeader(int level) : R_Text(kHeader), level_(level) {
    // The level feeds both the output's header level and the choice between "h1" and "h2" and
    // their type tags. Any other value fails here at construction.
    R_REQUIRE(level == 1 || level == 2, "header_level == 1 || header_level == 2");
}

void R_TextHeader::parseBody(const std::string& text, const R_File&, R_XMLErrorReporter*) {
    // The ok flag is whatever setTrimmed reports, so a body it rejects leaves the header
    // incomplete.
    setOk(text_.setTrimmed(text));
}

void R_TextHeader::readBinary(R_InputStream& in, bool& ok) {
    text_.read(in, ok);
    setOk(ok);
}

void R_TextHeader::writeBody(R_XMLTextOutput& out, const R_File&) const { out.putTextObject(text_); }

void R_TextHeader::writeBinary(R_OutputStream& out) const { text_.write(out); }

bool R_TextHeader::render(const R_File&, const R_Proband&, const R_Number&, R_OutputInterface& output) const {
    // The output's header levels count from 0: level 1 becomes 0 and level 2 becomes 1.
    output.Header(level_ - 1, text_.c_str());
    return true;
}
