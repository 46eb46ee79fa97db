// R_TextImage (see r_textimage.h).
#include "r_textimage.h"

#include "r_outputinterface.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

void R_TextImage::readBinary(R_InputStream& in, bool& ok) {
    // The ok flag follows the stream's state after the name is read, so a failed read marks the
    // block incomplete.
    name_.read(in, ok);
    setOk(ok);
}

void R_TextImage::readAttributes(const R_XMLParameters& attributes, const R_File&) {
    const char* src = attributes.getParam("src");
    // A missing "src" or a name that setTrimmed rejects leaves the image incomplete. The && keeps
    // a null src away from setTrimmed.
    setOk(src && name_.setTrimmed(src));
}

void R_TextImage::writeBinary(R_OutputStream& out) const { name_.write(out); }

void R_TextImage::writeAttributes(R_XMLTextOutput& out, const R_File&) const { out.putAttribute("src", name_.str()); }

bool R_TextImage::render(const R_File&, const R_Proband&, const R_Number&, R_OutputInterface& output) const {
    output.Image(name_.c_str());
    return true;
}
