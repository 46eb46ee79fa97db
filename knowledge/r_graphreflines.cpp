// R_GraphRefLines (see r_graphreflines.h).
#include "r_graphreflines.h"

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Buffer size handed to the parser in LoadXML.
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodePercentileLines, kCodeSdLines };
}  // namespace

// False for a file that defined no lines, whose two sets are empty.
bool R_GraphRefLines::IsDefined() const {
    return sdLines.getLineCount() > 0 && percentileLines.getLineCount() > 0;
}

const R_GraphRefLinesFormat& R_GraphRefLines::getFormat(int kind) const {
    if (kind == kKindPercentiles) return percentileLines;
    R_REQUIRE(kind == kKindSd, "0");
    return sdLines;
}

bool R_GraphRefLines::LoadXML(const char* textXML, R_XMLErrorReporter* reporter_) {
    R_REQUIRE(textXML, "textXML");
    // Kept in a member because process receives no reporter; cleared again before returning.
    reporter = reporter_;
    R_XMLParser parser(kXmlBufferSize, reporter);
    // Path order fixes the codes: percentilelines:list is kCodePercentileLines and sdslines:list
    // is kCodeSdLines.
    bool ok = parser.parseString(textXML, *this, {"percentilelines:list", "sdslines:list"});
    // Percentile SD positions are computed only once the parse is done; since prepare and isValid
    // reject empty lists, an XML load needs both sets, unlike a binary read.
    if (ok && !percentileLines.prepare()) {
        parser.error("Wrong data in percentile definitions.");
        ok = false;
    }
    if (ok && !sdLines.isValid()) {
        parser.error("Wrong data in SD line definitions.");
        ok = false;
    }
    if (!ok) parser.error("Error while processing percentile/SDS line definitions.");
    reporter = nullptr;
    return ok;
}

// A list loads once: a second element of the same set is refused even when
// the first one failed.
const char* R_GraphRefLines::process(int code, const std::string& text, const R_XMLParameters&) {
    switch (code) {
        case kCodePercentileLines:
            if (percentileLoaded_) return "duplicate percentile lines definition";
            percentileLoaded_ = true;
            // An empty list counts as a failed load.
            if (!percentileLines.getList().parseXML(text, reporter) || percentileLines.getLineCount() < 1)
                return "error loading percentile lines";
            return nullptr;
        case kCodeSdLines:
            if (sdLoaded_) return "duplicate SD lines definition";
            sdLoaded_ = true;
            if (!sdLines.getList().parseXML(text, reporter) || sdLines.getLineCount() < 1)
                return "error loading SD lines";
            return nullptr;
        default: return "wrong code in line definitions";
    }
}

void R_GraphRefLines::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    // SD list first, then percentiles, the order WriteBinary writes them.
    sdLines.getList().read(in, ok, true);
    percentileLines.getList().read(in, ok, true);
    // Marks both sets loaded, so a later XML load into this object refuses them as duplicates.
    sdLoaded_ = percentileLoaded_ = true;
    // Two empty sets are the lines of a file that defined none (its XML form
    // had no graphlines element): graphs then draw no reference lines.
    const bool none = sdLines.getLineCount() == 0 && percentileLines.getLineCount() == 0;
    // One empty and one filled set fails, because isValid and prepare both reject an empty list.
    if (ok && !none && (!sdLines.isValid() || !percentileLines.prepare())) ok = false;
}

void R_GraphRefLines::WriteBinary(R_OutputStream& out) const {
    sdLines.getList().write(out);
    percentileLines.getList().write(out);
}

void R_GraphRefLines::WriteXML(R_XMLTextOutput& out) const {
    struct Set {
        const char* name;
        const R_List& list;
    } sets[] = {{"sdslines", sdLines.getList()}, {"percentilelines", percentileLines.getList()}};
    // SD lines first, each list inside its named element and a list element, matching the paths
    // that LoadXML registers.
    for (const Set& s : sets) {
        out.openTag(s.name);
        out.endOpenTag();
        out.openTag("list");
        out.endOpenTag();
        s.list.writeXML(out);
        out.closeTag("list");
        out.closeTag(s.name);
    }
}
