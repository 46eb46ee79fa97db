// R_RefDataLine (see r_refdataline.h).
#include "r_refdataline.h"

#include <cmath>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_linearregression.h"
#include "r_outputstream.h"
#include "r_refdatapercentiles.h"
#include "r_stringlist.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodeX, kCodeSd, kCodePerc, kCodeL, kCodeM, kCodeS };
// Places of L, M and S in an LMS line.
enum { kL, kM, kS };
}  // namespace

// Builds an empty line whose number of cells is fixed by its type: one per entry of the percentile
// list for percentile lines, three for LMS, and two (M and S) otherwise. The restricted flag is
// kept only for LMS, so the rule beyond +-3 SD never reaches the other codings.
R_RefDataLine::R_RefDataLine(int type_, const R_RefDataPercentiles* percentiles, bool restricted_)
    : type(type_), PTABLE(percentiles), restricted(restricted_ && type_ == kTypeLms) {
    if (type == kTypePercentiles) {
        R_REQUIRE(PTABLE, "PTABLE");
        // The count is taken from the list once. A line sized here fits only that list, and
        // findBracket and valueAtSd index both the list and the line with this count.
        count = PTABLE->getCount();
        R_REQUIRE(count > 1, "count > 1");
    } else {
        R_REQUIRE(!PTABLE, "!PTABLE");
        count = type == kTypeLms ? 3 : 2;
    }
    values.resize(static_cast<size_t>(count));
}

R_RefDataLine::R_RefDataLine(const R_RefDataLine& L, const R_Number& xL, const R_RefDataLine& R,
                             const R_Number& xR, const R_Number& x)
    : count(L.count), type(L.type), PTABLE(L.PTABLE), restricted(L.restricted) {
    // Cell i must mean the same thing on both sides, so the type and the count must match.
    R_REQUIRE(L.type == R.type, "L.type == R.type");
    R_REQUIRE(L.count == R.count, "L.count == R.count");
    if (type == kTypePercentiles) R_REQUIRE(PTABLE, "PERCENTILES");
    values.resize(static_cast<size_t>(count));
    // With an undefined x or equal xL and xR there is no slope, so the line is returned with its
    // cells unset.
    if (!x.isDefined() || !xL.isDefined() || !xR.isDefined() || xL.get() == xR.get()) return;
    // Example: a cell of 10 at xL = 2 and 14 at xR = 4 gives 12 at x = 3. Both calls put R before
    // L, so each x stays paired with its own value.
    R_LinearRegression line(xR.get(), xL.get(), x.get());
    for (int i = 0; i < count; ++i) {
        const R_Number& l = L.values[static_cast<size_t>(i)];
        const R_Number& r = R.values[static_cast<size_t>(i)];
        // A cell missing on either side stays unset rather than taking the other side's value.
        if (l.isDefined() && r.isDefined()) values[static_cast<size_t>(i)].set(line.value(r.get(), l.get()));
    }
}

const R_Number& R_RefDataLine::value(int index) const {
    R_REQUIRE(count > 0, "count > 0");
    R_REQUIRE(PTABLE, "PERCENTILES");
    R_REQUIRE(index >= 0 && index < count, "index >= 0 && index < count");
    return values[static_cast<size_t>(index)];
}

bool R_RefDataLine::lmsValue(double z, double& out) const {
    const double l = values[kL].get(), m = values[kM].get(), s = values[kS].get();
    // At L = 0 the power form is replaced by its limit, M * exp(S * z); otherwise y = M * (1 +
    // L*S*z)^(1/L). A non-positive base has no real power.
    if (l == 0.0) {
        out = m * std::exp(s * z);
    } else {
        double base = 1.0 + l * s * z;
        if (!(base > 0.0)) return false;
        out = m * std::pow(base, 1.0 / l);
    }
    return std::isfinite(out);
}

bool R_RefDataLine::lmsScore(double y, double& out) const {
    const double l = values[kL].get(), m = values[kM].get(), s = values[kS].get();
    // The power and the logarithm of y/M need a positive y; a non-finite result also gives false.
    if (!(y > 0.0)) return false;
    out = l == 0.0 ? std::log(y / m) / s : (std::pow(y / m, l) - 1.0) / (l * s);
    return std::isfinite(out);
}

bool R_RefDataLine::findBracket(const R_Number* list, int n, double target, int* min, int* max) {
    // Both outputs must come in as -1.
    R_REQUIRE(*min < 0 && *max < 0, "*min < 0 && *max < 0");
    int lo = -1, hi = -1;
    // Example with the list 10, 20, 30: a target of 25 gives lo 1 and hi 2, and a target of 20
    // gives lo = hi = 1. A target of 35 finds only lo 2; the next pass moves it to hi and takes 20
    // (index 1) as lo, so the line through 20 and 30 is extended.
    for (int i = 0; i < n; ++i) {
        if (!list[i].isDefined()) continue;
        double v = list[i].get();
        if (v >= target && (hi < 0 || v < list[hi].get())) hi = i;
        if (v <= target && (lo < 0 || v > list[lo].get())) lo = i;
    }
    if (hi < 0 && lo >= 0) {
        // Above every entry: extrapolate from the top two distinct points.
        hi = lo;
        lo = -1;
        for (int i = 0; i < n; ++i) {
            if (!list[i].isDefined()) continue;
            double v = list[i].get();
            if (v < list[hi].get() && (lo < 0 || v > list[lo].get())) lo = i;
        }
    } else if (lo < 0 && hi >= 0) {
        // Below every entry: extrapolate from the bottom two distinct points.
        lo = hi;
        hi = -1;
        for (int i = 0; i < n; ++i) {
            if (!list[i].isDefined()) continue;
            double v = list[i].get();
            if (v > list[lo].get() && (hi < 0 || v < list[hi].get())) hi = i;
        }
    }
    *min = lo;
    *max = hi;
    // False when no two distinct defined entries exist on the side needed, e.g. any target above
    // the list 10, 10.
    return lo >= 0 && hi >= 0;
}

void R_RefDataLine::sdOf(const R_Number& value, R_Number& out) const {
    out.setUndefined();
    if (!value.isDefined()) return;
    if (type == kTypeLms) {
        if (!values[kL].isDefined() || !values[kM].isDefined() || !values[kS].isDefined()) return;
        // lmsScore divides by M and S, so both must be positive, as loadXML also demands.
        if (!(values[kM].get() > 0.0) || !(values[kS].get() > 0.0)) return;
        double y = value.get(), z;
        if (!lmsScore(y, z)) return;
        // Example: with the value at 3 SD being 20, at 2 SD being 18 and y = 23, z becomes 3 + 3/2
        // = 4.5.
        if (restricted && (z > 3.0 || z < -3.0)) {
            // WHO: the distance between the 2 and 3 SD values is one SD beyond 3.
            double k = z > 3.0 ? 3.0 : -3.0, at3, at2;
            if (!lmsValue(k, at3) || !lmsValue(k > 0 ? 2.0 : -2.0, at2) || at3 == at2) return;
            z = k + (y - at3) / std::fabs(at3 - at2);
        }
        out.set(z);
        return;
    }
    if (type == kTypeSd || type == kTypeLogSd) {
        const R_Number& m = values[0];
        const R_Number& s = values[1];
        if (!m.isDefined() || !s.isDefined() || s.get() == 0.0) return;
        if (type == kTypeSd) {
            // Example: M = 50, S = 2 and a value of 54 give 2.
            out.set((value.get() - m.get()) / s.get());
        } else {
            // A zero value or a zero M has no logarithm of the ratio, so the score stays
            // undefined.
            if (m.get() == 0.0 || value.get() == 0.0) return;
            double ratio = value.get() / m.get();
            if (!(ratio > 0.0)) return;  // no logarithm of a negative ratio
            out.set(std::log(ratio) / s.get());
        }
    } else {
        int lo = -1, hi = -1;
        // The bracket is looked for among the measurements, and the SD scores of the bracketing
        // percentiles are then interpolated, or extrapolated beyond the outermost two.
        if (!findBracket(values.data(), count, value.get(), &lo, &hi)) return;
        const R_Number& sdLo = PTABLE->getSd(lo);
        const R_Number& sdHi = PTABLE->getSd(hi);
        // A value equal to a stored measurement takes that percentile's SD score as it is.
        if (lo == hi) {
            out = sdLo;
        } else if (sdLo.isDefined() && sdHi.isDefined()) {
            R_LinearRegression line(values[static_cast<size_t>(lo)].get(),
                                    values[static_cast<size_t>(hi)].get(), value.get());
            out.set(line.value(sdLo.get(), sdHi.get()));
        }
    }
}

void R_RefDataLine::valueAtSd(const R_Number& sd, R_Number& out) const {
    out.setUndefined();
    if (!sd.isDefined()) return;
    if (type == kTypeLms) {
        if (!values[kL].isDefined() || !values[kM].isDefined() || !values[kS].isDefined()) return;
        if (!(values[kM].get() > 0.0) || !(values[kS].get() > 0.0)) return;
        double z = sd.get(), y;
        if (restricted && (z > 3.0 || z < -3.0)) {
            // The inverse of the rule of sdOf.
            double k = z > 3.0 ? 3.0 : -3.0, at3, at2;
            if (!lmsValue(k, at3) || !lmsValue(k > 0 ? 2.0 : -2.0, at2)) return;
            // With the values 20 and 18 at 3 and 2 SD, z = 4.5 gives 20 + 1.5 * 2 = 23, which sdOf
            // maps back to 4.5.
            y = at3 + (z - k) * std::fabs(at3 - at2);
        } else if (!lmsValue(z, y)) {
            return;
        }
        out.set(y);
        return;
    }
    if (type == kTypeSd || type == kTypeLogSd) {
        const R_Number& m = values[0];
        const R_Number& s = values[1];
        if (!m.isDefined() || !s.isDefined()) return;
        if (type == kTypeSd)
            out.set(m.get() + s.get() * sd.get());
        else
            out.set(m.get() * std::exp(s.get() * sd.get()));
        return;
    }
    // Percentile lines go through the bracket overload with a fresh bracket, so a single call
    // searches the table once.
    Bracket bracket;
    valueAtSd(sd, out, bracket);
}

void R_RefDataLine::valueAtSd(const R_Number& sd, R_Number& out, Bracket& bracket) const {
    out.setUndefined();
    if (!sd.isDefined()) return;
    // The other codings are handed to the first overload, which calls back only for percentile
    // lines, so the two never recurse.
    if (type != kTypePercentiles) {
        valueAtSd(sd, out);
        return;
    }
    const R_Number* table = PTABLE->sdTable();
    double target = sd.get();
    // The stored bracket is reused only when the table pointer, its length and the score all match
    // the last call.
    if (bracket.table != table || bracket.count != count || !(bracket.sd == target)) {
        bracket = Bracket{table, count, target, false, -1, -1};
        bracket.found = findBracket(table, count, target, &bracket.lo, &bracket.hi);
    }
    if (!bracket.found) return;
    int lo = bracket.lo, hi = bracket.hi;
    const R_Number& vLo = values[static_cast<size_t>(lo)];
    const R_Number& vHi = values[static_cast<size_t>(hi)];
    if (lo == hi) {
        out = vLo;
    } else if (vLo.isDefined() && vHi.isDefined()) {
        // Here the bracket is among the SD scores of the list and the measurements are
        // interpolated, the reverse of sdOf.
        out.set(R_LinearRegression(table[lo].get(), table[hi].get(), sd.get()).value(vLo.get(), vHi.get()));
    }
}

bool R_RefDataLine::loadXML(const char* textXML, R_XMLErrorReporter* reporter) {
    R_REQUIRE(textXML, "textXML");
    R_XMLParser parser(kXmlBufferSize, reporter);
    // The parser reports each element by the index of its path here, so this list must keep the
    // order of the code enum.
    bool ok = parser.parseString(textXML, *this, {"x", "sd", "perc", "l", "m", "s"});
    if (ok) {
        // Any cell still undefined after the parse fails the load, whether its element was absent
        // or did not parse.
        for (const R_Number& v : values) {
            if (!v.isDefined()) {
                parser.error("Undefined numeric value in line.");
                ok = false;
                break;
            }
        }
    }
    // An S of 0 would divide by zero in sdOf.
    if (ok && (type == kTypeSd || type == kTypeLogSd) && values[1].get() == 0.0) {
        parser.error("Wrong SD value.");
        ok = false;
    }
    // The LMS curve needs a positive median and coefficient of variation.
    if (ok && type == kTypeLms && !(values[kM].get() > 0.0 && values[kS].get() > 0.0)) {
        parser.error("Wrong LMS value.");
        ok = false;
    }
    // Every failure adds this general message after the specific one.
    if (!ok) parser.error("Error while processing reference data item.");
    return ok;
}

const char* R_RefDataLine::process(int code, const std::string& text, const R_XMLParameters&) {
    switch (code) {
        case kCodeX:
        case kCodeSd: {
            if (type == kTypePercentiles) return "data should be in percentiles";
            if (type == kTypeLms) return "data should be in lms";
            // x fills cell 0, which sdOf and valueAtSd read as M; sd fills cell 1, read as S.
            R_Number& cell = values[code == kCodeX ? 0 : 1];
            if (!cell.parseText(text)) return code == kCodeX ? "x value error" : "sd value error";
            return nullptr;
        }
        case kCodePerc: {
            if (type != kTypePercentiles) return "percentile values error";
            R_StringList words(text);
            // The perc element must hold exactly one word per percentile of the list.
            if (words.getCount() != count) return "percentile values error";
            for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)].parseText(words.get(i));
            return nullptr;
        }
        case kCodeL:
        case kCodeM:
        case kCodeS: {
            // Other codings never read these elements (older files may hold
            // anything there).
            if (type != kTypeLms) return nullptr;
            static const char* const errors[] = {"l value error", "m value error", "s value error"};
            // The codes are consecutive, so place is 0, 1 or 2, matching kL, kM, kS and the
            // messages.
            int place = code - kCodeL;
            if (!values[static_cast<size_t>(place)].parseText(text)) return errors[place];
            return nullptr;
        }
        default: return "unexpected code in data";
    }
}

// Values are written exactly, so that a file converted from the binary form
// gives the same scores.
void R_RefDataLine::writeXML(R_XMLTextOutput& out) const {
    if (type == kTypePercentiles) {
        out.openTag("perc");
        out.endOpenTag();
        for (const R_Number& v : values) {
            // A space on each side of every number keeps the words apart when process splits them
            // again.
            out.putText(" ");
            out.putNumber(v);
            out.putText(" ");
        }
        out.closeTag("perc");
        return;
    }
    if (type == kTypeLms) {
        const char* names[] = {"l", "m", "s"};
        for (int i = 0; i < 3; ++i) out.putElement(names[i], values[static_cast<size_t>(i)].formatExact());
        return;
    }
    const char* names[] = {"x", "sd"};
    for (int i = 0; i < 2; ++i) {
        out.putElement(names[i], values[static_cast<size_t>(i)].formatExact());
    }
}

void R_RefDataLine::readBinary(R_InputStream& in, bool& ok) {
    // Ok-flag rule: after an earlier failure nothing is read, and a wrong record code clears ok
    // before any value is read.
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    // Exactly count values are read, so the line must be built with the type and percentile list
    // of the line that wrote them.
    for (R_Number& v : values) v.read(in, ok);
}

void R_RefDataLine::writeBinary(R_OutputStream& out) const {
    // The order is that of readBinary: the record code, then the cells in order.
    out.putByte(kRecordCode);
    for (const R_Number& v : values) v.write(out);
}
