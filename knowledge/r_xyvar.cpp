// R_XYVar (see r_xyvar.h).
#include "r_xyvar.h"

#include "r_assert.h"
#include "r_filestatistics.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodeX, kCodeY, kCodeA };
}  // namespace

void R_XYVar::assign(const R_XYVar& other) { set(other.getX(), other.getY(), other.getA()); }

void R_XYVar::set(int x, int y, int a) {
    x_.set(x);
    y_.set(y);
    a_.set(a);
}

void R_XYVar::ReadBinary(R_InputStream& in, bool& ok) {
    // Returns at once after an earlier failure, so a chain of reads stops at the first one.
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    // The order a, x, y must match WriteBinary.
    a_.read(in, ok);
    x_.read(in, ok);
    y_.read(in, ok);
}

void R_XYVar::WriteBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    a_.write(out);
    x_.write(out);
    y_.write(out);
}

bool R_XYVar::LoadXML(const char* text, const R_FileStatistics* statistics, R_XMLErrorReporter* reporter) {
    R_REQUIRE(text, "textXML");
    // Kept in STATS because process(), which the parser calls back for each element, resolves
    // variable names through it.
    STATS = statistics;
    R_XMLParser parser(kXmlBufferSize, reporter);
    // The tag order gives the element codes: xvar is 0 (kCodeX), yvar is 1 (kCodeY) and avar is 2
    // (kCodeA), so reordering this list or the enum swaps the fields.
    bool ok = parser.parseString(text, *this, {"xvar", "yvar", "avar"});
    // A followed pair and an anamnestic index are exclusive: x=2, y=5, a=0 is rejected here.
    if (ok && getX() >= 0 && getY() >= 0 && getA() >= 0) {
        parser.error("Both anamnestic and followed reference index.");
        ok = false;
    }
    if (!ok) parser.error("Error while processing X-Y variable definition.");
    return ok;
}

const char* R_XYVar::process(int code, const std::string& text, const R_XMLParameters&) {
    R_REQUIRE(STATS, "STATS");
    // An unknown name gives a negative index, which is still stored before the error text is
    // returned.
    int index = STATS->findVar(r_text::normalizedSpace(text));
    switch (code) {
        case kCodeX: x_.set(index); return index < 0 ? "wrong x variable" : nullptr;
        case kCodeY: y_.set(index); return index < 0 ? "wrong y variable" : nullptr;
        case kCodeA: a_.set(index); return index < 0 ? "wrong anamnestic variable" : nullptr;
        default: return "unrecognized code in xyvar";
    }
}

void R_XYVar::WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const {
    struct Field {
        const char* tag;
        int index;
    } fields[] = {{"avar", getA()}, {"xvar", getX()}, {"yvar", getY()}};
    for (const Field& f : fields) {
        if (f.index < 0) continue;
        out.putElement(f.tag, statistics.getVarIdString(f.index).str());
    }
}
