// R_GraphBlockData (see r_graphblockdata.h): the XML, binary and check of a
// graph block.
#include "r_graphblockdata.h"

#include "r_assert.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_reference.h"
#include "r_variable.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {

// The codes are the positions in kPaths, which the parser matches element paths against and hands
// to process. The "targetrange:targetpoint" path matches the range's points, which writeXML nests
// as targetpoint elements inside targetrange.
enum Code { kRefData = 0, kPlot = 1, kTargetPoint = 2, kTargetRange = 3, kCondition = 4, kCodeCount = 5 };
const char* const kPaths[kCodeCount] = {"refdata", "plot", "targetpoint", "targetrange:targetpoint",
                                        "condition"};

// The least bytes a stored plot takes: its flag word (5) and an equation's
// type code and mark (2). A count the stream cannot hold is damage.
constexpr long long kMinPlotBytes = 7;

}  // namespace

R_GraphBlockData::R_GraphBlockData(int analysed, int prio, int variable)
    : condition(std::make_unique<R_Equation>()), priority(prio), analysedSD(analysed), var(variable) {
    R_REQUIRE(var >= 0, "var >= 0");
}

R_GraphBlockData::~R_GraphBlockData() = default;

// The file is stored before parsing so that process can resolve names through it. plotsCreated is
// set before the parse, so even a failed load blocks a second loadXML or a later readBinary.
bool R_GraphBlockData::loadXML(const char* textXML, const R_File& kb, R_XMLErrorReporter* reporter) {
    R_REQUIRE(textXML, "textXML");
    R_REQUIRE(!plotsCreated, "!plots");
    R_XMLParser parser(8192, reporter);
    file = &kb;
    plots.clear();
    plots.reserve(16);
    plotsCreated = true;
    bool ok = parser.parseString(textXML, *this, kPaths);
    // The reference-data rule is checked only after the whole block has parsed, because refdata
    // may come after the plots.
    if (ok && !isAnalysedInSD() && !refData.isDefined()) {
        parser.error("reference data must be defined in plot");
        ok = false;
    }
    if (!ok) parser.error("Error while processing graph block.");
    return ok;
}

const char* R_GraphBlockData::process(int code, const std::string&, const R_XMLParameters& params) {
    switch (code) {
        case kRefData:
            if (refData.isDefined()) return "only one instance of reference data allowed";
            return refData.LoadXML(params) ? nullptr : "reference data error";
        // A plot that fails to load is still pushed, so plots holds it even when the block fails.
        case kPlot: {
            auto plot = std::make_unique<R_GraphPlotDefinition>();
            bool loaded = plot->loadXML(params, *file);
            plots.push_back(std::move(plot));
            return loaded ? nullptr : "plot definition error";
        }
        // Only slot 0 takes a top-level target point; a second one is refused rather than
        // overwriting the first.
        case kTargetPoint:
            if (targets[0].isDefined()) return "only one target point allowed";
            return targets[0].loadXML(params, *file) ? nullptr : "target point error";
        case kTargetRange: return processTargetRange(params);
        case kCondition: return processCondition(params);
        default: return "unknown code in graph block";
    }
}

// Range points fill slot 1 and then slot 2 in document order; a third is refused.
const char* R_GraphBlockData::processTargetRange(const R_XMLParameters& params) {
    R_GraphTargetPoint* slot = nullptr;
    if (!targets[1].isDefined())
        slot = &targets[1];
    else if (!targets[2].isDefined())
        slot = &targets[2];
    else
        return "only two points in target range allowed";
    return slot->loadXML(params, *file) ? nullptr : "target range error";
}

const char* R_GraphBlockData::processCondition(const R_XMLParameters& params) {
    if (condition->IsOk()) return "duplicate condition";
    const char* text = params.getParam("if");
    if (!text) return "no method defined in condition";
    // A fresh equation: an equation loads once, and an earlier condition
    // element may have failed.
    condition = std::make_unique<R_Equation>();
    return condition->LoadText(text, file->getStatistics()) ? nullptr : "wrong condition format";
}

// The stream order is: plot count, condition, reference data, then one presence byte (0 or 1) per
// target followed by the target when it is 1, then the plots. writeBinary writes the same order.
void R_GraphBlockData::readBinary(R_InputStream& in, bool& ok) {
    R_REQUIRE(!plotsCreated, "!plots");
    R_Integer count;
    count.read(in, ok);
    // A negative count, or one needing more bytes than the stream holds at 7 per plot, fails the
    // stream before reserve can allocate for it. For example, a count of 1000 needs at least 7000
    // bytes left.
    if (ok && (count.get() < 0 || in.cannotHold(kMinPlotBytes * count.get()))) {
        in.fail();
        ok = false;
    }
    condition->ReadBinary(in, ok);
    refData.ReadBinary(in, ok);
    for (int t = 0; t < R_graphBlockTargetCount && ok; ++t) {
        int mark = in.readByte();
        if (mark != 0 && mark != 1) ok = false;
        if (ok && mark == 1) targets[static_cast<size_t>(t)].readBinary(in, ok);
    }
    // The plots are created only after the count, condition, reference data and targets have read,
    // so a failure there leaves plotsCreated false.
    if (!ok) return;
    plots.clear();
    plots.reserve(static_cast<size_t>(count.get()));
    plotsCreated = true;
    for (int i = 0; i < count.get() && ok; ++i) {
        auto plot = std::make_unique<R_GraphPlotDefinition>();
        // A plot that fails to read is still pushed, and the cleared ok ends the loop.
        plot->readBinary(in, ok);
        plots.push_back(std::move(plot));
    }
}

void R_GraphBlockData::writeBinary(R_OutputStream& out) const {
    R_Integer(getPlotCount()).write(out);
    condition->WriteBinary(out);
    refData.WriteBinary(out);
    for (const R_GraphTargetPoint& target : targets) {
        out.putByte(target.isDefined() ? 1 : 0);
        if (target.isDefined()) target.writeBinary(out);
    }
    for (const auto& plot : plots) plot->writeBinary(out);
}

// The order is condition, refdata, plots, single target, then range; loadXML reads each of these
// elements back.
void R_GraphBlockData::writeXML(R_XMLTextOutput& out, const R_File& kb) const {
    if (condition->IsOk()) {
        std::string text;
        condition->ExpandFirst(text, kb.getStatistics());
        out.openTag("condition");
        out.putAttribute("if", text);
        out.endStandaloneTag();
    }
    if (refData.isDefined()) {
        out.openTag("refdata");
        refData.WriteXML(out);
        out.endStandaloneTag();
    }
    for (const auto& plot : plots) {
        out.openTag("plot");
        plot->writeXML(out, kb);
        out.endStandaloneTag();
    }
    if (targets[0].isDefined()) {
        out.openTag("targetpoint");
        targets[0].writeXML(out, kb);
        out.endStandaloneTag();
    }
    // The range element is written only when slot 1 or slot 2 is defined, holding its defined
    // points in slot order.
    if (!targets[1].isDefined() && !targets[2].isDefined()) return;
    out.openTag("targetrange");
    out.endOpenTag();
    for (int t = 1; t < R_graphBlockTargetCount; ++t) {
        if (!targets[static_cast<size_t>(t)].isDefined()) continue;
        out.openTag("targetpoint");
        targets[static_cast<size_t>(t)].writeXML(out, kb);
        out.endStandaloneTag();
    }
    out.closeTag("targetrange");
}

const R_GraphTargetPoint& R_GraphBlockData::getTarget(int index) const {
    R_REQUIRE(index >= 0 && index < R_graphBlockTargetCount, "index >= 0 && index < R_graphBlockTargetCount");
    return targets[static_cast<size_t>(index)];
}

const R_GraphPlotDefinition& R_GraphBlockData::getPlot(int index) const {
    R_REQUIRE(index >= 0 && index < getPlotCount(), "index >= 0 && index < plot_count.get()");
    return *plots[static_cast<size_t>(index)];
}

// An index at or beyond the variable count ends the check early, because kb.getVariable(var) below
// needs a valid index.
void R_GraphBlockData::check(const R_File& kb, const std::string& where, std::vector<std::string>& lines) const {
    const R_FileStatistics& stats = kb.getStatistics();
    int count = stats.getVarCount();
    if (var >= count) {
        lines.push_back(where + ": its variable (index " + std::to_string(var) + ") names no variable");
        return;
    }
    // An equation that is not ok is skipped; one that is ok is reported when refersWithin(count)
    // fails.
    auto checkEquation = [&](const R_Equation& eq, const std::string& what) {
        if (eq.IsOk() && !eq.refersWithin(count))
            lines.push_back(where + ": " + what + " names a variable that does not exist");
    };
    if (condition->IsOk()) checkEquation(*condition, "its condition");
    for (int t = 0; t < R_graphBlockTargetCount; ++t)
        if (targets[static_cast<size_t>(t)].isDefined())
            checkEquation(targets[static_cast<size_t>(t)].getEquation(),
                          "target \"" + targets[static_cast<size_t>(t)].getName().str() + "\"");
    for (int p = 0; p < getPlotCount(); ++p) {
        checkEquation(getPlot(p).getMethod(), "plot " + std::to_string(p + 1));
        if (getPlot(p).hasArrow()) checkEquation(getPlot(p).getArrow(), "the arrow of plot " + std::to_string(p + 1));
    }
    // Coverage is checked only for blocks shown as values whose reference data is shown. A
    // reference covers the block when its XY variable equals the variable's and, if the refdata
    // names a sex, the reference is of that sex.
    if (isAnalysedInSD() || !refData.isShow()) return;
    const R_Variable& v = kb.getVariable(var);
    const R_XYVar& xy = v.getXYRef();
    bool found = false;
    for (int r = 0; r < stats.getRefCount() && !found; ++r) {
        const R_Reference& ref = kb.getReference(r);
        found = ref.getXYVar().equals(xy) && (!refData.hasSex() || ref.isOfSex(refData.getSex()));
    }
    if (!found)
        lines.push_back(where + ": it shows reference data, but no growth reference covers its variable " +
                        stats.getVarId(var));
}
