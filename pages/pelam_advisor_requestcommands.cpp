// Page advisor, template commands of the knowledge texts and of the request
// (see pelam_advisor_commands.h): the texts of the text list, values of the
// request, the program and the knowledge file, the notices of the request's
// outcome, the fields of a form shown again as typed and the refusal of each
// field beside it.
#include <string>
#include <utility>

#include "pelam_advisor_commands.h"
#include "r_a_database.h"
#include "r_a_parameters.h"
#include "r_file.h"
#include "r_pathutil.h"
#include "r_sex.h"
#include "r_supertext.h"

namespace {
using P = R_A_Parameters;
}

// ---------------------------------------------------------------------------
// Knowledge text.

void Pelam_Advisor::Commands::forEachText(A& a, Frame& f) {
    {
        // The text list holds indexes of knowledge-file texts; each pass points textIndex at one
        // of them in list order.
        const R_A_Template::Body* block = f.token->thenPart.get();
        for (int i = 0; i < a.textList_.getCount(); ++i) {
            a.req_.textIndex = a.textList_.get(i);
            a.executeBody(f, block);
        }
    }
}

// The text's condition for the current proband and its age today; without
// a proband, for an empty one.
void Pelam_Advisor::Commands::ifTextAvailable(A& a, Frame& f) {
    // Outside a text loop nothing runs, not even the else part.
    if (!a.contextHolds(CTX_TEXT)) return;
    const R_SuperText* text = R_SuperText::of(a.file_.getText(a.req_.textIndex));
    // Stays false when the text is not a super text, so the else part runs.
    bool holds = false;
    if (text && a.req_.currentProband) {
        holds = text->ConditionHolds(a.file_, *a.req_.currentProband, a.ageToday(f));
    } else if (text) {
        R_Proband empty(a.file_);
        // An undefined age goes with the empty proband, since there is no date of birth to count
        // from.
        holds = text->ConditionHolds(a.file_, empty, R_Number());
    }
    a.runBlock(f, holds);
}

void Pelam_Advisor::Commands::getTextName(A& a, Frame& f) {
    if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.req_.textIndex).Title().str());
}

void Pelam_Advisor::Commands::getTextId(A& a, Frame& f) {
    if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.req_.textIndex).Id().str());
}

void Pelam_Advisor::Commands::getTextMeta(A& a, Frame& f) {
    if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.req_.textIndex).Meta().str());
}

// renderText decides on its own what to write and when.
void Pelam_Advisor::Commands::getText(A& a, Frame& f) { a.renderText(f); }

// ---------------------------------------------------------------------------
// The request, the program and the knowledge file.

void Pelam_Advisor::Commands::getCommandOrder(A& a, Frame& f) { a.putInteger(f, a.counter_.getId()); }

void Pelam_Advisor::Commands::getFileComment(A& a, Frame& f) {
    // Writes the file name kept in the knowledge file's statistics.
    a.putFiltered(f, a.file_.getStatistics().getFileName().str());
}

void Pelam_Advisor::Commands::getFileCopyright(A& a, Frame& f) {
    a.putFiltered(f, a.file_.getStatistics().getCopyright().str());
}

void Pelam_Advisor::Commands::getProgramVersion(A& a, Frame& f) { a.putFiltered(f, kProgramVersion); }

void Pelam_Advisor::Commands::getSearchedText(A& a, Frame& f) {
    // Writes nothing when the request carries no search text.
    if (f.params.isDefined(P::kSrch)) a.putFiltered(f, requestText(f.params, P::kSrch));
}

void Pelam_Advisor::Commands::getSearchedTextCgi(A& a, Frame& f) {
    // The same search text, encoded for use inside a link.
    if (f.params.isDefined(P::kSrch)) a.putFiltered(f, encoded(requestText(f.params, P::kSrch)));
}

void Pelam_Advisor::Commands::getKnowledgeBaseUrl(A& a, Frame& f) { a.putFiltered(f, a.knowledgeBaseUrl_); }
void Pelam_Advisor::Commands::getPageBaseUrl(A& a, Frame& f) { a.putFiltered(f, a.pageUrl_); }
void Pelam_Advisor::Commands::getTodayDate(A& a, Frame& f) { a.putDate(f, f.params.getToday()); }
void Pelam_Advisor::Commands::getUserCss(A& a, Frame& f) { a.putFiltered(f, a.styleSheet_); }

// ---------------------------------------------------------------------------
// Notices of the request's outcome.

void Pelam_Advisor::Commands::ifSearchedNotFound(A& a, Frame& f) { a.runBlock(f, a.req_.searchNotFound); }
// These flags are read as request handling left them, so the notices say what happened in this
// request.
void Pelam_Advisor::Commands::ifCommandRefused(A& a, Frame& f) { a.runBlock(f, a.req_.commandRefused); }
void Pelam_Advisor::Commands::ifInputIgnored(A& a, Frame& f) { a.runBlock(f, a.req_.inputIgnored); }
void Pelam_Advisor::Commands::ifSaveFailed(A& a, Frame& f) { a.runBlock(f, a.req_.saveFailed); }
void Pelam_Advisor::Commands::ifProbandNotFound(A& a, Frame& f) { a.runBlock(f, a.req_.probandNotFound); }
void Pelam_Advisor::Commands::ifDatabaseDamaged(A& a, Frame& f) {
    // The database counts as damaged when its load did not finish.
    a.runBlock(f, !a.database_.isLoadComplete());
}
void Pelam_Advisor::Commands::ifDatabaseReadOnly(A& a, Frame& f) { a.runBlock(f, a.database_.isReadOnly()); }
void Pelam_Advisor::Commands::ifCommandNotApplied(A& a, Frame& f) { a.runBlock(f, a.req_.commandNotApplied); }
// The path enters the page as Windows-1250 text.
void Pelam_Advisor::Commands::getDatabaseFile(A& a, Frame& f) { a.putFiltered(f, pathText(a.database_.getFileName())); }
// Ignored labels go out through putTyped, like the refusal reason; occupied ones go through
// putFiltered.
void Pelam_Advisor::Commands::getIgnoredFields(A& a, Frame& f) { a.putTyped(f, a.ignoredFieldLabels()); }
void Pelam_Advisor::Commands::getOccupiedFields(A& a, Frame& f) { a.putFiltered(f, a.occupiedFieldLabels()); }

// The measurement is current only inside the then part; the else part runs with the index
// untouched.
void Pelam_Advisor::Commands::runWithMeasure(A& a, Frame& f, bool holds, int measure) {
    if (!holds) {
        a.runBlock(f, false);
        return;
    }
    const int kept = a.req_.measureIndex;
    a.req_.measureIndex = measure;
    a.runBlock(f, true);
    // Restoring the index lets commands after the block see the loop's measurement again.
    a.req_.measureIndex = kept;
}

void Pelam_Advisor::Commands::ifMeasureOccupied(A& a, Frame& f) {
    // Holds when any field was found occupied; the block then sees the measurement that holds
    // them.
    runWithMeasure(a, f, !a.req_.occupiedFields.empty(), a.req_.occupiedMeasure);
}

void Pelam_Advisor::Commands::ifMeasureAdded(A& a, Frame& f) {
    // addedMeasure is -1 when nothing was added, so only an added measurement runs the then part.
    runWithMeasure(a, f, a.req_.addedMeasure >= 0, a.req_.addedMeasure);
}

// ---------------------------------------------------------------------------
// Form shown again as typed.

void Pelam_Advisor::Commands::getTypedProbandName(A& a, Frame& f) {
    // These field names are the ones the refused-field commands below check.
    typedOr(a, f, "_p_name", getProbandName);
}
void Pelam_Advisor::Commands::getTypedProbandComment(A& a, Frame& f) {
    typedOr(a, f, "_p_cmt", getProbandComment);
}
void Pelam_Advisor::Commands::getTypedProbandDob(A& a, Frame& f) { typedOr(a, f, "_p_dob", getProbandDob); }
void Pelam_Advisor::Commands::getTypedMeasureDate(A& a, Frame& f) {
    typedOr(a, f, "_m_date", getMeasureDate);
}
void Pelam_Advisor::Commands::getTypedMeasureAge(A& a, Frame& f) { typedOr(a, f, "_m_age", getMeasureAge); }
void Pelam_Advisor::Commands::getTypedMeasureComment(A& a, Frame& f) {
    typedOr(a, f, "_m_cmt", getMeasureComment);
}

// The typed sex, when the form is shown again; otherwise the stored one.
void Pelam_Advisor::Commands::typedSex(A& a, Frame& f, int sex, CommandFn stored) {
    std::string typed;
    // Without the field in the request, the stored sex decides through the given command.
    if (!a.typedField(f.params, "_p_sex", typed)) {
        stored(a, f);
        return;
    }
    // The sex comes from sexFromRequest, so both the then and the else part follow the form's
    // choice.
    a.runBlock(f, sexFromRequest(f.params) == sex);
}

void Pelam_Advisor::Commands::ifTypedSexMale(A& a, Frame& f) {
    typedSex(a, f, r_sex::kMale, ifProbandSexMale);
}
void Pelam_Advisor::Commands::ifTypedSexFemale(A& a, Frame& f) {
    typedSex(a, f, r_sex::kFemale, ifProbandSexFemale);
}

// ---------------------------------------------------------------------------
// Refused fields, told beside each field.

void Pelam_Advisor::Commands::refusedBlock(A& a, Frame& f, std::string_view field) {
    // A field that was not refused runs the else part and leaves refusedField as it was.
    if (!a.fieldRefused(field)) {
        a.runBlock(f, false);
        return;
    }
    // The outer field is kept and restored after the block, so nested blocks leave get-refused-why
    // reading the right field.
    std::string kept = std::move(a.req_.refusedField);
    a.req_.refusedField = field;
    a.runBlock(f, true);
    a.req_.refusedField = std::move(kept);
}

void Pelam_Advisor::Commands::ifRefusedProbandName(A& a, Frame& f) { refusedBlock(a, f, "_p_name"); }
void Pelam_Advisor::Commands::ifRefusedProbandDob(A& a, Frame& f) { refusedBlock(a, f, "_p_dob"); }
void Pelam_Advisor::Commands::ifRefusedProbandComment(A& a, Frame& f) { refusedBlock(a, f, "_p_cmt"); }
void Pelam_Advisor::Commands::ifRefusedMeasureDate(A& a, Frame& f) { refusedBlock(a, f, "_m_date"); }
void Pelam_Advisor::Commands::ifRefusedMeasureAge(A& a, Frame& f) { refusedBlock(a, f, "_m_age"); }
void Pelam_Advisor::Commands::ifRefusedMeasureComment(A& a, Frame& f) { refusedBlock(a, f, "_m_cmt"); }

void Pelam_Advisor::Commands::ifRefusedVariable(A& a, Frame& f, Side side) {
    // The variable's id serves as the field name; outside that side's loop neither part runs.
    if (a.contextHolds(contextOf(side)))
        refusedBlock(a, f, a.file_.getStatistics().getVarId(variableOf(f, side)));
}

// The reason may hold numeric references to characters outside the code
// page, written as references.
void Pelam_Advisor::Commands::getRefusedWhy(A& a, Frame& f) {
    // Outside a refused block the field is empty and nothing is written.
    if (!a.req_.refusedField.empty()) a.putTyped(f, a.refusalWhy(a.req_.refusedField));
}
