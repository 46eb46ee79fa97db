// Page advisor, template commands of the child (see pelam_advisor_commands.h):
// the proband of the loop context or the TEMP proband, its measurements, and
// the window of the list over the selected children.
#include <string>

#include "pelam_advisor_commands.h"
#include "r_a_database.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_security.h"
#include "r_file.h"
#include "r_growingbuffer.h"
#include "r_sex.h"
#include "r_variable.h"

namespace {
// Starting size of the buffer for a proband's XML; fillGrowing enlarges it, up to kMaxXmlBuffer (1
// << 26 = 67,108,864 bytes), while the writer reports the text does not fit.
constexpr size_t kFirstXmlBuffer = 8192;
constexpr size_t kMaxXmlBuffer = size_t(1) << 26;

// The proband's XML on one line; false (text empty) when it has no sex. The
// buffer grows until the whole text fits.
bool probandXml(const R_Proband& proband, std::string& xml) {
    using r_buffer::Fill;
    // Cleared first, so a false return leaves the text empty as promised above.
    xml.clear();
    std::string buffer;
    size_t bytes = 0;
    // A failed write whose reported length plus one is below the buffer size was not short of
    // space, so the fill stops as refused; otherwise the buffer grows. With 8192 bytes, a report
    // of 120 is refused and a report of 10000 grows it.
    bool done = r_buffer::fillGrowing(buffer, kFirstXmlBuffer, kMaxXmlBuffer, [&](std::string& b) {
        if (proband.writeXMLBuffer(b.data(), &bytes, b.size())) return Fill::Done;
        return bytes + 1 < b.size() ? Fill::Refused : Fill::TooSmall;  // refused, or too long
    });
    // Only the reported bytes are kept, not the rest of the grown buffer.
    if (done) xml.assign(buffer.data(), bytes);
    return done;
}
}  // namespace

// ---------------------------------------------------------------------------
// Proband.

// for-each-proband and its selected and windowed forms.
void Pelam_Advisor::Commands::probandLoop(A& a, Frame& f, bool selectedOnly, bool windowed) {
    // knowWindow fills f.top and f.size before the loop reads them.
    if (windowed) a.knowWindow(f);
    {
        const R_A_Template::Body* block = f.token->thenPart.get();
        int n = a.database_.getN();
        // Counts only in the windowed form: the && stops seen++ from running otherwise.
        int seen = 0;  // selected children passed
        for (int i = 0; i < n; ++i) {
            if ((selectedOnly || windowed) && !a.database_.isSelected(i)) continue;
            // With top 10 and size 5, the first ten selected children are skipped, the 11th to
            // 15th run, and the 16th makes seen 16 > 15 and ends the loop.
            if (windowed && seen++ < f.top) continue;
            if (windowed && seen > f.top + f.size) break;
            // Each child's body starts with no measurement chosen, so measure commands cannot read
            // the previous child's measurement.
            a.req_.probandIndex = i;
            a.req_.measureIndex = -1;
            a.executeBody(f, block);
        }
    }
}

void Pelam_Advisor::Commands::forEachProband(A& a, Frame& f) { probandLoop(a, f, false, false); }
void Pelam_Advisor::Commands::forEachSelectedProband(A& a, Frame& f) { probandLoop(a, f, true, false); }

void Pelam_Advisor::Commands::ifProbandDefined(A& a, Frame& f) {
    // Unlike the commands below, the else part runs when the context has no proband index.
    a.runBlock(f, a.contextHolds(CTX_PROBAND_INDEX));
}

void Pelam_Advisor::Commands::ifProbandIsSelected(A& a, Frame& f) {
    // Without a proband index in the context, neither part runs.
    if (a.contextHolds(CTX_PROBAND_INDEX)) a.runBlock(f, a.database_.isSelected(a.req_.probandIndex));
}

void Pelam_Advisor::Commands::ifProbandDobDefined(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.runBlock(f, proband(a).getDOB().isDefined());
}

void Pelam_Advisor::Commands::ifProbandSexMale(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.runBlock(f, proband(a).getSex() == r_sex::kMale);
}

void Pelam_Advisor::Commands::ifProbandSexFemale(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.runBlock(f, proband(a).getSex() == r_sex::kFemale);
}

// Counts every child in the database, selected or not.
void Pelam_Advisor::Commands::ifAnyProbands(A& a, Frame& f) { a.runBlock(f, a.database_.getN() > 0); }

// Name and comment: of the TEMP proband on "/temp" and "/xml" pages, else of
// the database record of the loop context.
void Pelam_Advisor::Commands::getProbandName(A& a, Frame& f) {
    // The TEMP proband wins over any loop index, so the loop's record is ignored on those pages.
    if (a.req_.useTemp) {
        a.putFiltered(f, a.tempName_.str());
    } else if (a.contextHolds(CTX_PROBAND_INDEX)) {
        a.putFiltered(f, a.database_.getText(a.req_.probandIndex, R_A_Database::kNameText).str());
    }
}

void Pelam_Advisor::Commands::getProbandComment(A& a, Frame& f) {
    if (a.req_.useTemp) {
        a.putFiltered(f, a.tempComment_.str());
    } else if (a.contextHolds(CTX_PROBAND_INDEX)) {
        a.putFiltered(f, a.database_.getText(a.req_.probandIndex, R_A_Database::kCommentText).str());
    }
}

void Pelam_Advisor::Commands::getProbandDob(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.putDate(f, proband(a).getDOB());
}

void Pelam_Advisor::Commands::getProbandId(A& a, Frame& f) {
    if (!a.contextHolds(CTX_PROBAND_INDEX)) return;
    // The ID text depends on the request's context parameter as well as on the child's index.
    char buffer[R_A_Security::kIdTextSize + 8] = {};
    a.database_.getIdText(a.req_.probandIndex, f.params.getContext(), buffer);
    a.putFiltered(f, buffer);
}

void Pelam_Advisor::Commands::getProbandIndex(A& a, Frame& f) {
    // Shown one-based: index 0 prints 1.
    if (a.contextHolds(CTX_PROBAND_INDEX)) a.putNumber(f, R_Number(a.req_.probandIndex + 1));
}

void Pelam_Advisor::Commands::getProbandCount(A& a, Frame& f) { a.putInteger(f, a.database_.getN()); }

void Pelam_Advisor::Commands::getProbandXml(A& a, Frame& f) {
    std::string xml;
    // Nothing is written when there is no proband or probandXml refuses, as it does for a proband
    // without a sex.
    if (a.contextHolds(CTX_PROBAND) && probandXml(proband(a), xml)) a.putFiltered(f, xml);
}

void Pelam_Advisor::Commands::getProbandXmlEscaped(A& a, Frame& f) {
    std::string xml;
    // Same text as get-proband-xml, passed through encoded before output.
    if (a.contextHolds(CTX_PROBAND) && probandXml(proband(a), xml)) a.putFiltered(f, encoded(xml));
}

void Pelam_Advisor::Commands::getProbandCgi(A& a, Frame& f) {
    if (!a.contextHolds(CTX_PROBAND)) return;
    std::string name, comment, link;
    // Name and comment come from the same source as get-proband-name and get-proband-comment.
    if (a.req_.useTemp) {
        name = a.tempName_.str();
        comment = a.tempComment_.str();
    } else {
        name = a.database_.getText(a.req_.probandIndex, R_A_Database::kNameText).str();
        comment = a.database_.getText(a.req_.probandIndex, R_A_Database::kCommentText).str();
    }
    // The link is written only when writeCGI succeeds.
    if (writeCGI(proband(a), name, comment, nullptr, link)) a.putFiltered(f, link);
}

// The rest of the page, and the levels of execute around this one, see no
// database proband.
void Pelam_Advisor::Commands::forceProbandReset(A& a, Frame& f) {
    // Both the request's index and this frame's remembered one are cleared; on TEMP pages the TEMP
    // proband stays current.
    a.req_.probandIndex = -1;
    f.rememberedProband = -1;
    a.req_.currentProband = a.req_.useTemp ? &a.tempProband_ : nullptr;
}

// ---------------------------------------------------------------------------
// Measurement.

void Pelam_Advisor::Commands::forEachMeasure(A& a, Frame& f) {
    // The loop runs measureIndex from 0 up to the record count.
    if (a.contextHolds(CTX_PROBAND)) loop(a, f, proband(a).getRecordCount(), a.req_.measureIndex);
}

void Pelam_Advisor::Commands::ifAnyMeasures(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.runBlock(f, proband(a).getRecordCount() > 0);
}

void Pelam_Advisor::Commands::ifMeasureDateDefined(A& a, Frame& f) {
    // Needs both a proband and a current measurement; a proband alone runs neither part.
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
        a.runBlock(f, proband(a).getRecordDate(a.req_.measureIndex).isDefined());
}

// get-measure-count and get-proband-measure-count.
void Pelam_Advisor::Commands::getMeasureCount(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND)) a.putInteger(f, proband(a).getRecordCount());
}

void Pelam_Advisor::Commands::getMeasureDate(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
        a.putDate(f, proband(a).getRecordDate(a.req_.measureIndex));
}

void Pelam_Advisor::Commands::getMeasureAge(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
        a.putNumber(f, proband(a).getRecordAge(a.req_.measureIndex));
}

void Pelam_Advisor::Commands::getMeasureAgeRounded(A& a, Frame& f) {
    // Also writes nothing when the knowledge file is not loaded, since the age is formatted by the
    // file's age variable.
    if (!a.contextHolds(CTX_PROBAND | CTX_MEASURE) || !a.file_.isOk()) return;
    a.putFiltered(f,
                  a.file_.getAgeVariable().formatValue(proband(a).getRecordAge(a.req_.measureIndex), true));
}

void Pelam_Advisor::Commands::getMeasureComment(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
        a.putFiltered(f, proband(a).getRecordComment(a.req_.measureIndex).str());
}

void Pelam_Advisor::Commands::getMeasureId(A& a, Frame& f) {
    // Zero-based, while get-measure-order adds one: index 0 gives id 0 and order 1.
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE)) a.putInteger(f, a.req_.measureIndex);
}

void Pelam_Advisor::Commands::getMeasureOrder(A& a, Frame& f) {
    if (a.contextHolds(CTX_PROBAND | CTX_MEASURE)) a.putInteger(f, a.req_.measureIndex + 1);
}

// ---------------------------------------------------------------------------
// Window.

void Pelam_Advisor::Commands::forEachSelectedProbandInWindow(A& a, Frame& f) {
    probandLoop(a, f, true, true);
}

void Pelam_Advisor::Commands::ifWindowPrevious(A& a, Frame& f) {
    a.knowWindow(f);
    // A previous window exists whenever the window does not start at the first selected child.
    a.runBlock(f, f.top > 0);
}

void Pelam_Advisor::Commands::ifWindowNext(A& a, Frame& f) {
    a.knowWindow(f);
    // With top 10, size 5 and 15 selected, 15 < 15 fails, so there is no next window.
    a.runBlock(f, f.top + f.size < f.selected);
}

void Pelam_Advisor::Commands::getWindowTopPrevious(A& a, Frame& f) {
    a.knowWindow(f);
    // Clamped at 0: top 3 with size 5 gives 0, and top 10 gives 5.
    a.putNumber(f, R_Number(f.top < f.size ? 0 : f.top - f.size));
}

void Pelam_Advisor::Commands::getWindowTopNext(A& a, Frame& f) {
    a.knowWindow(f);
    // With top 10 and size 5, 20 selected gives 15, while 15 selected keeps 10, the current top.
    a.putNumber(f, R_Number(f.top + f.size < f.selected ? f.top + f.size : f.top));
}
