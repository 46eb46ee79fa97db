// R_Interval (see r_interval.h).
#include "r_interval.h"

#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Element codes, in the order of the paths that the parse registers.
enum Code { kMin = 0, kMax = 1 };
}

void R_Interval::reset() {
    // The flags are cleared too, so a reload does not inherit closed ends from an earlier content.
    min_.setUndefined();
    max_.setUndefined();
    flags_.set(0);
}

// A range can be reversed only with both ends defined; an interval open on one side never is.
bool R_Interval::reversed() const { return min_.isDefined() && max_.isDefined() && min_.get() > max_.get(); }

bool R_Interval::contains(const R_Number& number) const {
    return number.isDefined() && contains(number.get());
}

bool R_Interval::contains(double x) const {
    // An undefined end bounds nothing. With min 0 open and max 10 closed, x = 0 fails the first
    // test and x = 10 passes the second.
    if (min_.isDefined() && !(isMinClosed() ? x >= min_.get() : x > min_.get())) return false;
    if (max_.isDefined() && !(isMaxClosed() ? x <= max_.get() : x < max_.get())) return false;
    return true;
}

bool R_Interval::containsInterval(const R_Interval& other) const {
    // An other that is unbounded on either side is never contained, even in an interval that is
    // unbounded too.
    return other.min_.isDefined() && other.max_.isDefined() && contains(other.min_) && contains(other.max_);
}

int R_Interval::setFromList(const std::vector<R_Number>& values) {
    reset();
    // The flags are set to 17 before the scan, so even a list with no defined value gives closed
    // flags and both ends undefined. The count returned includes the skipped undefined values: {3,
    // undefined, 1} gives [1, 3] and returns 3.
    flags_.set(kMinClosed | kMaxClosed);
    for (const R_Number& v : values) {
        if (!v.isDefined()) continue;
        if (!min_.isDefined() || v.get() < min_.get()) min_ = v;
        if (!max_.isDefined() || v.get() > max_.get()) max_ = v;
    }
    return static_cast<int>(values.size());
}

bool R_Interval::parseXML(std::string_view textXML, R_XMLErrorReporter* reporter) {
    reset();
    R_XMLParser parser(8192, reporter);
    // Each min or max element reaches process with its index in this list as the code.
    bool ok = parser.parseString(textXML, *this, {"min", "max"});
    if (ok && reversed()) {
        parser.error("Invalid interval definition (min > max).");
        ok = false;
    }
    // A parse that succeeded but defined neither end still fails here, with the general message.
    if (ok && isDefined()) return true;
    parser.error("Error while processing interval.");
    reset();
    return false;
}

const char* R_Interval::process(int code, const std::string& text, const R_XMLParameters& params) {
    const char* boundary = params.getParam("boundary");
    // A boundary attribute that is missing or holds anything other than "open" makes the end
    // closed.
    bool open = boundary && std::string_view(boundary) == "open";
    R_Number* end = code == kMin ? &min_ : code == kMax ? &max_ : nullptr;
    if (!end) return "unrecognized code in interval";
    if (!end->parseText(text)) return code == kMin ? "minimum value load error" : "maximum value load error";
    int32_t bit = code == kMin ? kMinClosed : kMaxClosed;
    // Only this end's bit changes, so the other end keeps the flag its own element gave it.
    flags_.set(open ? (flags_.get() & ~bit) : (flags_.get() | bit));
    return nullptr;
}

void R_Interval::writeXML(R_XMLTextOutput& out) const {
    auto end = [&out](const char* name, const R_Number& value, bool closed) {
        if (!value.isDefined()) return;
        out.openTag(name);
        out.putAttribute("boundary", closed ? "closed" : "open");
        out.endOpenTag();
        // Every digit, so that a file converted from the binary form holds the same range.
        out.putNumber(value);
        out.closeTag(name);
    };
    // An undefined end writes no element, so reading the XML back leaves that end undefined as
    // well.
    end("min", min_, isMinClosed());
    end("max", max_, isMaxClosed());
}

void R_Interval::read(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    // The parts are read in the order write puts them. A reversed range clears ok and resets the
    // interval, so no min > max survives a binary load.
    min_.read(in, ok);
    max_.read(in, ok);
    flags_.read(in, ok);
    if (!ok || !in.isOk() || reversed()) {
        ok = false;
        reset();
    }
}

void R_Interval::write(R_OutputStream& out) const {
    // The order min, max, flags must match read.
    out.putByte(kTypeCode);
    min_.write(out);
    max_.write(out);
    flags_.write(out);
}
