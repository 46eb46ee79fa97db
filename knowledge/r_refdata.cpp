// R_RefData (see r_refdata.h).
#include "r_refdata.h"

#include <algorithm>

#include "r_assert.h"
#include "r_graphreflinesformat.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_refdatapercentiles.h"
#include "r_reflinestyle.h"
#include "r_xmlerrorreporter.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Buffer size handed to the parser in loadXML.
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodePercentiles, kCodeAnamnestic, kCodeLine };
// Room reserved up front at most for lines read from a stream.
constexpr int32_t kReserveLimit = 4096;
}  // namespace

// Restriction applies only to LMS data, and only percentile-type data owns a percentiles object,
// so percentiles is null for every other type.
R_RefData::R_RefData(int type_, bool restricted_)
    : type(type_), restricted(restricted_ && type_ == R_RefDataLine::kTypeLms) {
    if (type == R_RefDataLine::kTypePercentiles) percentiles = std::make_unique<R_RefDataPercentiles>();
}

R_RefData::~R_RefData() = default;

// Percentile-type data with an empty list counts as having none; line counts and labels then come
// from the graph's format.
bool R_RefData::hasPercentiles() const { return percentiles && percentiles->getCount() > 0; }

int R_RefData::getXCount() const {
    R_REQUIRE(isFollowed(), "isFollowed()");
    return xcount.get();
}

const R_Number& R_RefData::getX(int index) const {
    R_REQUIRE(isFollowed(), "isFollowed()");
    R_REQUIRE(index >= 0 && index < xcount.get(), "index >= 0 && index < xcount.get()");
    return xval[static_cast<size_t>(index)];
}

void R_RefData::anamnesticSd(R_Number& out, const R_Number& value) const {
    R_REQUIRE(isAnamnestic(), "isAnamnestic()");
    anamnestic->sdOf(value, out);
}

void R_RefData::anamnesticValueAtSd(R_Number& out, const R_Number& sd) const {
    R_REQUIRE(isAnamnestic(), "isAnamnestic()");
    anamnestic->valueAtSd(sd, out);
}

// Sorted x values use a binary search, others a full scan for the greatest defined x at or below
// the target and the smallest at or above it. Example with x 0, 6, 12: target 7 gives low 1 and
// high 2, target 6 gives 1 and 1, target 13 gives high -1 and so false.
bool R_RefData::findBracket(double x, int* low, int* high) const {
    R_REQUIRE(low && high, "low && high");
    int lo = -1, hi = -1;
    // Only indexes that both the count and the vector have are searched.
    const int n = std::min(xcount.get(), static_cast<int32_t>(xval.size()));
    if (xSorted) {
        // Distinct increasing x values: the first x >= the target and the one before.
        auto first = std::lower_bound(xval.begin(), xval.begin() + n, x,
                                      [](const R_Number& xi, double target) { return xi.get() < target; });
        hi = first == xval.begin() + n ? -1 : static_cast<int>(first - xval.begin());
        lo = (hi >= 0 && xval[static_cast<size_t>(hi)].get() == x) ? hi : (hi < 0 ? n - 1 : hi - 1);
    } else {
        double loX = 0.0, hiX = 0.0;
        for (int i = 0; i < n; ++i) {
            const R_Number& xi = xval[static_cast<size_t>(i)];
            if (!xi.isDefined()) continue;
            double v = xi.get();
            // Strict comparisons keep the first of equal x values.
            if (v <= x && (lo < 0 || v > loX)) lo = i, loX = v;
            if (v >= x && (hi < 0 || v < hiX)) hi = i, hiX = v;
        }
    }
    *low = lo;
    *high = hi;
    return lo >= 0 && hi >= 0;
}

// Recomputed after a whole load because readBinary does not track order line by line; also false
// when there are no lines or the count and vector disagree.
void R_RefData::noteOrder() {
    xSorted = hasLines && xcount.get() == static_cast<int32_t>(xval.size()) && !xval.empty();
    for (size_t i = 0; xSorted && i < xval.size(); ++i)
        xSorted = xval[i].isDefined() && (i == 0 || xval[i - 1].get() < xval[i].get());
}

// An exact x returns the stored line; between two lines an interpolated line is built in the
// caller's between, so the pointer lives only as long as between. Outside the x range, or for an
// undefined x, the result is nullptr.
const R_RefDataLine* R_RefData::lineAt(const R_Number& x, std::optional<R_RefDataLine>& between) const {
    int lo, hi;
    if (!x.isDefined() || !findBracket(x.get(), &lo, &hi)) return nullptr;
    const R_RefDataLine& left = *data[static_cast<size_t>(lo)];
    if (lo == hi) return &left;
    between.emplace(left, xval[static_cast<size_t>(lo)], *data[static_cast<size_t>(hi)],
                    xval[static_cast<size_t>(hi)], x);
    return &*between;
}

void R_RefData::followedSd(R_Number& out, const R_Number& x, const R_Number& value) const {
    R_REQUIRE(isFollowed(), "isFollowed()");
    // Stays undefined when value or x is undefined or x lies outside the lines.
    out.setUndefined();
    std::optional<R_RefDataLine> between;
    if (const R_RefDataLine* line = value.isDefined() ? lineAt(x, between) : nullptr) line->sdOf(value, out);
}

void R_RefData::followedValueAtSd(R_Number& out, const R_Number& sd, const R_Number& x) const {
    R_REQUIRE(isFollowed(), "isFollowed()");
    out.setUndefined();
    std::optional<R_RefDataLine> between;
    if (const R_RefDataLine* line = sd.isDefined() ? lineAt(x, between) : nullptr) line->valueAtSd(sd, out);
}

// Own percentiles take over from the graph's format for the count, the labels and the values.
int R_RefData::getLineCount(const R_GraphRefLinesFormat& format) const {
    return hasPercentiles() ? percentiles->getCount() : format.getLineCount();
}

int R_RefData::getLineStyle(int index, const R_GraphRefLinesFormat& format) const {
    return R_RefLineStyle(index, getLineCount(format));
}

const char* R_RefData::getLineLabel(int index, const R_GraphRefLinesFormat& format) const {
    return hasPercentiles() ? percentiles->getList().getText(index).c_str() : format.getLineLabel(index);
}

// The valid index range follows the same source as getLineCount.
void R_RefData::checkLineIndex(int index_line, const R_GraphRefLinesFormat& format) const {
    if (hasPercentiles())
        R_REQUIRE(index_line >= 0 && index_line < percentiles->getCount(),
                  "index_line >= 0 && index_line < percentiles->getList().getN()");
    else
        R_REQUIRE(index_line >= 0 && index_line < format.getLineCount(),
                  "index_line >= 0 && index_line < OVERRIDE.getLineCount()");
}

void R_RefData::lineValue(const R_RefDataLine& line, int index_line, const R_GraphRefLinesFormat& format,
                          R_Number& out) const {
    // Percentile data stores one value per percentile, so the line index picks it directly;
    // otherwise the format's SD position is turned into a value.
    if (hasPercentiles())
        out = line.value(index_line);
    else
        line.valueAtSd(R_Number(format.getLineSD(index_line)), out);
}

void R_RefData::getAnamnesticValue(int index_line, const R_GraphRefLinesFormat& format, R_Number& out) const {
    R_REQUIRE(isAnamnestic(), "isAnamnestic()");
    checkLineIndex(index_line, format);
    lineValue(*anamnestic, index_line, format, out);
}

void R_RefData::getFollowedValue(int index_x, int index_line, const R_GraphRefLinesFormat& format,
                                 R_Number& out) const {
    R_REQUIRE(index_x >= 0 && index_x < xcount.get(), "index_x >= 0 && index_x < xcount.get()");
    R_REQUIRE(isFollowed(), "isFollowed()");
    checkLineIndex(index_line, format);
    lineValue(*data[static_cast<size_t>(index_x)], index_line, format, out);
}

void R_RefData::getFollowedLine(int index_line, const R_GraphRefLinesFormat& format,
                                std::vector<R_Number>& out) const {
    R_REQUIRE(isFollowed(), "isFollowed()");
    checkLineIndex(index_line, format);
    int n = getXCount();
    out.assign(static_cast<size_t>(n), R_Number());
    if (hasPercentiles()) {
        for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = data[static_cast<size_t>(k)]->value(index_line);
        return;
    }
    // The SD position of this reference line is the same at every x; one Bracket object is passed
    // to every call.
    R_Number sd(format.getLineSD(index_line));
    R_RefDataLine::Bracket bracket;
    for (int k = 0; k < n; ++k) data[static_cast<size_t>(k)]->valueAtSd(sd, out[static_cast<size_t>(k)], bracket);
}

bool R_RefData::loadXML(const char* textXML, R_XMLErrorReporter* reporter_) {
    R_REQUIRE(textXML, "textXML");
    reporter = reporter_;
    R_XMLParser parser(kXmlBufferSize, reporter);
    // Path order fixes the codes: percentiles:list, anamnestic, line.
    bool ok = parser.parseString(textXML, *this, {"percentiles:list", "anamnestic", "line"});
    if (ok && isAnamnestic() && hasLines) {
        parser.error("Both anamnestic and followed reference");
        ok = false;
    }
    // Data without any line could not be written back or evaluated.
    if (ok && !isAnamnestic() && xcount.get() < 1) {
        parser.error("No reference values defined.");
        ok = false;
    }
    if (!ok) parser.error("Error while processing reference data");
    reporter = nullptr;
    // Runs on failure too, so the order flag matches whatever lines were stored.
    noteOrder();
    return ok;
}

// Example: x_from 1 and x_to 2 give 1.5, and mul 12 makes 18; a div of zero is ignored. An x equal
// to one already read returns undefined, which process treats as a failed line.
R_Number R_RefData::readX(const R_XMLParameters& parameters) const {
    R_Number x;
    if (const char* text = parameters.getParam("x")) {
        x.parseText(text);
    } else {
        const char* from = parameters.getParam("x_from");
        const char* to = parameters.getParam("x_to");
        R_Number a, b;
        if (from && to && a.parseText(from) && b.parseText(to) && a.isDefined() && b.isDefined())
            x.set((a.get() + b.get()) / 2.0);
    }
    R_Number factor;
    if (x.isDefined()) {
        const char* mul = parameters.getParam("mul");
        if (mul && factor.parseText(mul) && factor.isDefined()) x.set(x.get() * factor.get());
    }
    if (x.isDefined()) {
        const char* div = parameters.getParam("div");
        if (div && factor.parseText(div) && factor.isDefinedNonZero()) x.set(x.get() / factor.get());
    }
    // Lines listed by increasing x (as files list them by age) cannot repeat
    // an x beyond the last one; only other files need the whole scan.
    bool beyondLast = xSorted && !xval.empty() && x.isDefined() && x.get() > xval.back().get();
    // Example: after x 0, 6, 12 a new 18 skips the scan, while a new 6 is found and refused.
    if (x.isDefined() && !beyondLast) {
        for (const R_Number& other : xval)
            if (other.isDefined() && other.get() == x.get()) return R_Number();
    }
    return x;
}

const char* R_RefData::process(int code, const std::string& text, const R_XMLParameters& parameters) {
    switch (code) {
        case kCodePercentiles: {
            // Only percentile-type data owns a list to load into.
            if (!percentiles) return "percentile list unexpected";
            // The list loads once; a second list would replace the one that
            // lines may already be using.
            if (percentilesLoaded) return "duplicate percentile list";
            // Set before parsing, so a failed list still counts as the one list.
            percentilesLoaded = true;
            if (!percentiles->getList().parseXML(text, reporter)) return "percentile list load error";
            if (!percentiles->buildSdTable()) {
                if (reporter) reporter->report("Percentiles must increase strictly between 0 and 100.");
                return "percentile list load error";
            }
            return nullptr;
        }
        case kCodeAnamnestic: {
            // Anamnestic data is a single line without x; a second anamnestic element, or one
            // after any line element, is refused.
            if (anamnestic) return "double anamnestic data";
            if (hasLines) return "anamnestic and followed data defined";
            // The percentiles element must come before any data, and lines need at least two
            // percentiles; data of other types has no list and skips this.
            if (percentiles && percentiles->getCount() < 2)
                return "percentile definition must precede anamnestic values";
            anamnestic = std::make_unique<R_RefDataLine>(type, percentiles.get(), restricted);
            if (!anamnestic->loadXML(text.c_str(), reporter)) return "anamnestic data load error";
            return nullptr;
        }
        case kCodeLine: {
            if (anamnestic) return "data and anamnestic data defined";
            // Set before the checks below, so even a refused line marks the data as followed.
            hasLines = true;
            if (percentiles && percentiles->getCount() < 2) return "Percentile definition must precede data";
            R_Number x = readX(parameters);
            auto line = std::make_unique<R_RefDataLine>(type, percentiles.get(), restricted);
            // A failed line is still appended, keeping xval, data and xcount the same length.
            bool ok = x.isDefined() && line->loadXML(text.c_str(), reporter);
            // Whether the x values read so far are all defined and increasing.
            xSorted = x.isDefined() && (xval.empty() || (xSorted && xval.back().get() < x.get()));
            xval.push_back(x);
            data.push_back(std::move(line));
            xcount.add(1);
            return ok ? nullptr : "data line load error";
        }
        default: return "unexpected code in ref";
    }
}

void R_RefData::writeXML(R_XMLTextOutput& out) const {
    // The percentile list is written first because process refuses data that comes before it.
    if (hasPercentiles()) {
        R_XMLTextOutput::Element percentilesElement(out, "percentiles");
        R_XMLTextOutput::Element listElement(out, "list");
        percentiles->getList().writeXML(out);
    }
    if (anamnestic) {
        out.openTag("anamnestic");
        out.endOpenTag();
        anamnestic->writeXML(out);
        out.closeTag("anamnestic");
        // Anamnestic data has no lines, so nothing follows it.
        return;
    }
    for (int i = 0; i < xcount.get(); ++i) {
        out.openTag("line");
        // Exact, so that a file converted from the binary form interpolates
        // between the same x values (ages in months are not short decimals).
        out.putAttributeNumber("x", xval[static_cast<size_t>(i)]);
        out.endOpenTag();
        data[static_cast<size_t>(i)]->writeXML(out);
        out.closeTag("line");
    }
}

void R_RefData::readBinary(R_InputStream& in, bool& ok) {
    // Reads the record code, the count, the percentile list for percentile data, then either one
    // anamnestic line (count below 1) or count pairs of x and line, the order writeBinary uses.
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    xcount.read(in, ok);
    if (percentiles) {
        percentiles->getList().read(in, ok);
        // Lines need at least two percentiles, and the list the load's rules.
        if (ok && (percentiles->getCount() < 2 || !percentiles->buildSdTable())) ok = false;
        percentilesLoaded = true;
    }
    if (!ok) return;
    // Values per line, used only for the size estimate: the percentile count, 3 for LMS, else 2.
    int lineCount = percentiles ? percentiles->getCount() : type == R_RefDataLine::kTypeLms ? 3 : 2;
    if (xcount.get() < 1) {
        anamnestic = std::make_unique<R_RefDataLine>(type, percentiles.get(), restricted);
        anamnestic->readBinary(in, ok);
        return;
    }
    // Each x takes at least 2 bytes, each line 1 + 2 per value.
    if (in.cannotHold(static_cast<long long>(xcount.get()) * (3 + 2LL * lineCount))) {
        ok = false;
        return;
    }
    hasLines = true;
    // Reserving at most kReserveLimit entries keeps a large count from allocating up front; the
    // vectors grow as lines are actually read.
    size_t room = static_cast<size_t>(std::min(xcount.get(), kReserveLimit));
    xval.reserve(room);
    data.reserve(room);
    int read = 0;
    while (read < xcount.get() && ok) {
        R_Number x(in, ok);
        auto line = std::make_unique<R_RefDataLine>(type, percentiles.get(), restricted);
        line->readBinary(in, ok);
        // A failed line is not stored.
        if (!ok) break;
        xval.push_back(x);
        data.push_back(std::move(line));
        ++read;
    }
    if (read != xcount.get()) {
        ok = false;
        // The count is cut to the lines stored, so getters and writes stay within the vectors.
        xcount.set(read);
    }
    noteOrder();
}

void R_RefData::writeBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    xcount.write(out);
    if (percentiles) percentiles->getList().write(out);
    // A count below 1 means anamnestic data, which must then exist.
    if (xcount.get() < 1) {
        R_REQUIRE(anamnestic, "anamnestic");
        anamnestic->writeBinary(out);
        return;
    }
    for (int i = 0; i < xcount.get(); ++i) {
        xval[static_cast<size_t>(i)].write(out);
        data[static_cast<size_t>(i)]->writeBinary(out);
    }
}
