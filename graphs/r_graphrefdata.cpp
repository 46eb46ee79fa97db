// R_GraphRefData (see r_graphrefdata.h): the attribute and binary forms of a
// graph block's reference data item.
#include "r_graphrefdata.h"

#include <string_view>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_sex.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

namespace {

// The number of the attribute when it is present; left undefined otherwise.
void readNumber(const R_XMLParameters& attributes, const char* name, R_Number& out) {
    if (const char* text = attributes.getParam(name)) out.parseText(text);
}

}  // namespace

bool R_GraphRefData::LoadXML(const R_XMLParameters& attributes) {
    readNumber(attributes, "age", age);
    if (const char* sex = attributes.getParam("sex")) {
        // Only the sex bits change: a flag set before (show) is kept.
        std::string_view s(sex);
        if (s == "male") flags.setBits(R_graphRefMale);
        if (s == "female") flags.setBits(R_graphRefFemale);
    }
    if (attributes.isParam("show", "yes")) flags.setBits(R_graphRefShow);
    readNumber(attributes, "x_from", x_from);
    readNumber(attributes, "x_to", x_to);
    flags.setBits(R_graphRefDefined);
    return true;
}

void R_GraphRefData::WriteXML(R_XMLTextOutput& out) const {
    if (age.isDefined()) out.putAttributeNumber("age", age);
    if (flags.testBits(R_graphRefMale))
        out.putAttribute("sex", "male");
    else if (flags.testBits(R_graphRefFemale))
        out.putAttribute("sex", "female");
    out.putAttribute("show", isShow() ? "yes" : "no");
    if (isRangeX()) {
        out.putAttributeNumber("x_from", x_from);
        out.putAttributeNumber("x_to", x_to);
    }
}

void R_GraphRefData::ReadBinary(R_InputStream& in, bool& ok) {
    flags.read(in, ok);
    age.read(in, ok);
    x_from.read(in, ok);
    x_to.read(in, ok);
    // Defined only by a complete read, whatever the stored word says.
    if (ok)
        flags.setBits(R_graphRefDefined);
    else
        flags.set(flags.get() & ~R_graphRefDefined);
}

void R_GraphRefData::WriteBinary(R_OutputStream& out) const {
    flags.write(out);
    age.write(out);
    x_from.write(out);
    x_to.write(out);
}

int R_GraphRefData::getSex() const {
    if (flags.testBits(R_graphRefMale)) return r_sex::kMale;
    R_REQUIRE(flags.testBits(R_graphRefFemale), "flags.isFlag(R_graphRefFemale)");
    return r_sex::kFemale;
}

double R_GraphRefData::getXFrom() const {
    R_REQUIRE(isRangeX(), "isRangeX()");
    return x_from.get();
}

double R_GraphRefData::getXTo() const {
    R_REQUIRE(isRangeX(), "isRangeX()");
    return x_to.get();
}
