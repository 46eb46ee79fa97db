// R_Granularity (see r_granularity.h).
#include "r_granularity.h"

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Buffer size handed to each R_XMLParser that LoadXML creates.
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodeXAxis, kCodeYAxis };
// Attribute names by position: entry i goes with cells[i] in readAxis and writeAxis, whose cell
// lists follow the same from, to, step, small order.
const char* const kAttributes[] = {"from", "to", "step", "small"};
}  // namespace

bool R_Granularity::isComplete(int from, int to, int step) const {
    return cell_[from].isDefined() && cell_[to].isDefined() && cell_[step].isDefined();
}

// Example: an x axis from 0 to 24 covers a = 1 and b = 20, but not a = -1, since from must be at
// most a.
bool R_Granularity::covers(int from, int to, int step, double a, double b) const {
    return isComplete(from, to, step) && cell_[from].get() <= a && cell_[to].get() >= b;
}

// An axis needs to > from, a positive step, an undefined or positive fine
// step, and at most kMaxAxisSteps of either step over its range.
bool R_Granularity::axisValid(int from, int to, int step, int small) const {
    if (!isComplete(from, to, step)) return false;
    double range = cell_[to].get() - cell_[from].get();
    // Negated so that a NaN range fails as well as a zero or negative one.
    if (!(range > 0.0)) return false;
    double s = cell_[step].get();
    // Example: a range of 24 with step 0.001 gives 24000 steps, more than kMaxAxisSteps, so the
    // axis fails; step 1 gives 24 and passes.
    if (!(s > 0.0) || range / s > kMaxAxisSteps) return false;
    if (!cell_[small].isDefined()) return true;
    double f = cell_[small].get();
    return f > 0.0 && range / f <= kMaxAxisSteps;
}

// An axis is checked only when its from value is defined; an axis with no from counts as absent,
// whatever its other cells hold.
bool R_Granularity::checkValues(std::vector<std::string>& messages) const {
    bool ok = true;
    if (cell_[kXFrom].isDefined() && !isXComplete()) {
        messages.push_back("Missing some X granularity values.");
        ok = false;
    }
    if (cell_[kYFrom].isDefined() && !isYComplete()) {
        messages.push_back("Missing some Y granularity values.");
        ok = false;
    }
    // Returns early so an incomplete axis gets only its missing message, not a second wrong-values
    // one as well.
    if (!ok) return false;
    if (cell_[kXFrom].isDefined() && !axisValid(kXFrom, kXTo, kXStep, kXSmall)) {
        messages.push_back("Wrong X granularity values.");
        ok = false;
    }
    if (cell_[kYFrom].isDefined() && !axisValid(kYFrom, kYTo, kYStep, kYSmall)) {
        messages.push_back("Wrong Y granularity values.");
        ok = false;
    }
    // Both axes absent is an error of its own; one defined axis is enough.
    if (!cell_[kXFrom].isDefined() && !cell_[kYFrom].isDefined()) {
        messages.push_back("Missing at least some granularity values.");
        ok = false;
    }
    return ok;
}

void R_Granularity::setX(const R_Number& from, const R_Number& to, const R_Number& step,
                         const R_Number& small) {
    cell_[kXFrom] = from, cell_[kXTo] = to, cell_[kXStep] = step, cell_[kXSmall] = small;
}

void R_Granularity::setY(const R_Number& from, const R_Number& to, const R_Number& step,
                         const R_Number& small) {
    cell_[kYFrom] = from, cell_[kYTo] = to, cell_[kYStep] = step, cell_[kYSmall] = small;
}

void R_Granularity::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    // Eight cells in enum order (x from, x to, y from, y to, x step, x fine, y step, y fine), the
    // same order WriteBinary uses.
    for (R_Number& c : cell_) c.read(in, ok);
    std::vector<std::string> ignored;
    // The messages are dropped; only the verdict of the load's checks matters here.
    if (ok && !checkValues(ignored)) ok = false;
}

void R_Granularity::WriteBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    for (const R_Number& c : cell_) c.write(out);
}

bool R_Granularity::LoadXML(const char* textXML, R_XMLErrorReporter* reporter) {
    R_REQUIRE(textXML, "textXML");
    // Clears every cell first, so an axis missing from this text stays undefined instead of
    // keeping values from an earlier load.
    for (R_Number& c : cell_) c.setUndefined();
    R_XMLParser parser(kXmlBufferSize, reporter);
    // Path order fixes the codes: xaxe is kCodeXAxis and yaxe is kCodeYAxis.
    bool ok = parser.parseString(textXML, *this, {"xaxe", "yaxe"});
    if (ok) {
        std::vector<std::string> messages;
        ok = checkValues(messages);
        for (const std::string& m : messages) parser.error(m.c_str());
    }
    if (!ok) parser.error("Error while processing granularity variant.");
    return ok;
}

void R_Granularity::readAxis(const R_XMLParameters& parameters, int from, int to, int step, int small) {
    const int cells[] = {from, to, step, small};
    for (int i = 0; i < 4; ++i) {
        R_Number& c = cell_[static_cast<size_t>(cells[i])];
        // Reset before parsing so an absent attribute leaves the cell undefined; a second element
        // for the same axis replaces all four values.
        c.setUndefined();
        if (const char* text = parameters.getParam(kAttributes[i])) c.parseText(text);
    }
}

const char* R_Granularity::process(int code, const std::string&, const R_XMLParameters& parameters) {
    switch (code) {
        // A nullptr return means success; a missing from, to or step makes the axis element an
        // error, a missing fine step does not.
        case kCodeXAxis:
            readAxis(parameters, kXFrom, kXTo, kXStep, kXSmall);
            return isXComplete() ? nullptr : "granularity x error";
        case kCodeYAxis:
            readAxis(parameters, kYFrom, kYTo, kYStep, kYSmall);
            return isYComplete() ? nullptr : "granularity y error";
        default: return "wrong code in granularity";
    }
}

void R_Granularity::writeAxis(R_XMLTextOutput& out, const char* tag, int from, int to, int step,
                              int small) const {
    // An axis without from is not written at all, matching the absence rule of checkValues;
    // undefined cells within it get no attribute.
    if (!cell_[static_cast<size_t>(from)].isDefined()) return;
    const int cells[] = {from, to, step, small};
    out.openTag(tag);
    for (int i = 0; i < 4; ++i) {
        const R_Number& c = cell_[static_cast<size_t>(cells[i])];
        if (c.isDefined()) out.putAttributeNumber(kAttributes[i], c);
    }
    out.endStandaloneTag();
}

void R_Granularity::WriteXML(R_XMLTextOutput& out) const {
    writeAxis(out, "xaxe", kXFrom, kXTo, kXStep, kXSmall);
    writeAxis(out, "yaxe", kYFrom, kYTo, kYStep, kYSmall);
}
