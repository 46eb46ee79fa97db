// Page advisor, template side (see pelam_advisor.h): the interpreter that
// copies a template to the page sink, its context tests and output filter,
// the helpers that the command families share, and the one table of every
// template command, sorted by name and looked up without regard to letter
// case. The families' handlers are in pelam_advisor_*commands.cpp.
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "pelam_advisor_commands.h"
#include "r_a_cgiparameters.h"
#include "r_a_database.h"
#include "r_a_htmloutput.h"
#include "r_renderedtextcache.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_setup.h"
#include "r_a_setupfile.h"
#include "r_czechtext.h"
#include "r_file.h"
#include "r_pagefilter.h"
#include "r_supertext.h"
#include "r_textutil.h"
#include "r_variable.h"

namespace {
using P = R_A_Parameters;

// The key code is looked up on the first call only and kept in a function-local static; knowWindow
// reads the page size by this code and falls back to 50 when the setting is absent.
int probandsPerPageCode() {
    static const int code = R_A_SetupFile::findIntKey("probands-per-page");
    return code;
}
}  // namespace

// ---------------------------------------------------------------------------
// Interpreter core.

// Puts back the proband, measurement and text indices of the loop context
// when a run of execute ends, whichever way it ends; "force-proband-reset"
// changes the proband index that it puts back.
struct Pelam_Advisor::LoopIndexGuard {
    // Snapshots the three indices at construction; run builds it before its depth and body checks,
    // so even a run that stops at an error puts the indices back.
    explicit LoopIndexGuard(RequestState& s)
        : state(s), proband(s.probandIndex), measure(s.measureIndex), text(s.textIndex) {}
    ~LoopIndexGuard() {
        state.probandIndex = proband;
        state.measureIndex = measure;
        state.textIndex = text;
    }
    // Copying is deleted because a copy would hold the same reference and restore the indices a
    // second time from its own snapshot.
    LoopIndexGuard(const LoopIndexGuard&) = delete;
    LoopIndexGuard& operator=(const LoopIndexGuard&) = delete;

    RequestState& state;
    // Frame::rememberedProband is bound to this field, so a command that writes through that
    // reference changes the value the destructor restores.
    int proband;
    int measure;
    int text;
};

// The parsed template lives only for this call: Frame::token and the bodies that handlers run
// point into it, so nothing may keep them after execute returns. The top-level run starts at depth
// 0.
void Pelam_Advisor::execute(const R_A_Parameters& params, R_A_Output& sink, std::shared_ptr<const std::string> text,
                            const R_A_Setup& settings) {
    R_A_Template parsed(std::move(text), &Pelam_Advisor::resolveCommand, kMaxDepth);
    run(params, sink, &parsed.body(), settings, 0);
}

void Pelam_Advisor::run(const R_A_Parameters& params, R_A_Output& sink, const R_A_Template::Body* body,
                        const R_A_Setup& settings, int depth) {
    // Each nested body gets its own guard, so index changes made inside a block, such as those of
    // an inner loop, are undone when that body's run returns and do not leak into the next
    // iteration.
    LoopIndexGuard remembered(req_);
    // Depth grows by one for each executeBody, so a template nested deeper than kMaxDepth stops
    // here with an error and writes nothing more from that body.
    if (depth > kMaxDepth) {
        sink.error(R_A_Output::kTooDeepRecurse, nullptr);
        return;
    }
    if (!body) {
        sink.error(R_A_Output::kTemplateNotReady, nullptr);
        return;
    }
    // The current proband is chosen again at the start of every run: inside a proband loop the new
    // index picks its record. When the index is out of range, it is the TEMP proband if useTemp is
    // set, otherwise null.
    if (contextHolds(CTX_PROBAND_INDEX)) {
        req_.currentProband = database_.getProband(req_.probandIndex);
    } else {
        req_.currentProband = req_.useTemp ? &tempProband_ : nullptr;
    }
    // A fresh Frame for each run, so a nested body neither sees nor disturbs its caller's window
    // values or running token.
    Frame f{params, sink, settings, depth, remembered.proband};
    // The loop index counts within the side's own variable list; getIndex turns it into a
    // knowledge-file variable index. It stays -1 when the loop index is out of range.
    if (contextHolds(CTX_ANAMNESTIC))
        f.anamnesticVar = file_.getAnamnesticVars().getIndex(req_.anamnesticIndex);
    if (contextHolds(CTX_FOLLOWED)) f.followedVar = file_.getFollowedVars().getIndex(req_.followedIndex);

    using Kind = R_A_Template::Token::Kind;
    // Template text goes to the sink unfiltered, while command output passes putFiltered. An
    // unknown name is reported with its name and the page goes on.
    for (const R_A_Template::Token& t : body->tokens) {
        switch (t.kind) {
            case Kind::kText: sink.putText(t.text); break;
            case Kind::kDollar: sink.putChar('$'); break;
            case Kind::kUnknown: sink.error(R_A_Output::kUnknownCommand, t.name.c_str()); break;
            case Kind::kCommand:
                // Set before each call so that a block handler can find its own then-part and
                // else-part through the token.
                f.token = &t;
                // The template stores the resolved command untyped; resolveCommand put a Command
                // pointer there, so the cast recovers it.
                static_cast<const Command*>(t.command)->run(*this, f);
                break;
        }
    }
}

// Paging counts the selected children: a page shows size of them from top;
// a top beyond the last one shows the last page.
void Pelam_Advisor::knowWindow(Frame& f) const {
    // Computed at most once per Frame, on the first window command of this run.
    if (f.windowKnown) return;
    f.windowKnown = true;
    f.size = f.settings.getInt(probandsPerPageCode(), 50);
    // Clamped so that the division below cannot be by zero.
    if (f.size < 1) f.size = 1;
    f.selected = database_.getSelectedCount();
    f.top = f.params.isDefined(P::kTop) ? f.params.getInteger(P::kTop) : 0;
    // A top past the last selected child moves to the start of the last page. With size 50 and 120
    // selected, a top of 130 becomes 119 / 50 * 50 = 100. With none selected it becomes 0. A top
    // within range is left as it is, even when it is not a multiple of size.
    if (f.top >= f.selected) f.top = f.selected > 0 ? (f.selected - 1) / f.size * f.size : 0;
    if (f.top < 0) f.top = 0;
}

// Every bit set in bits must hold; bits of 0 always holds. Each test checks an index against the
// current count, so a context can stop holding when the data changes.
bool Pelam_Advisor::contextHolds(int bits) const {
    if ((bits & CTX_ANAMNESTIC) && !(req_.anamnesticIndex >= 0 && req_.anamnesticIndex < anamnesticCount()))
        return false;
    if ((bits & CTX_FOLLOWED) && !(req_.followedIndex >= 0 && req_.followedIndex < followedCount()))
        return false;
    if ((bits & CTX_PROBAND_INDEX) && !(req_.probandIndex >= 0 && req_.probandIndex < database_.getN()))
        return false;
    // This test must come before the measure test, which dereferences currentProband.
    if ((bits & (CTX_MEASURE | CTX_PROBAND)) && !req_.currentProband) return false;
    if ((bits & CTX_MEASURE) &&
        !(req_.measureIndex >= 0 && req_.measureIndex < req_.currentProband->getRecordCount()))
        return false;
    if ((bits & CTX_TEXT) && !(req_.textIndex >= 0 && req_.textIndex < textCount())) return false;
    // The item tests also require the current variable to be a list. Both sides share itemIndex,
    // which must fall within that list's items.
    if (bits & CTX_ANAMNESTIC_ITEM) {
        if (!(req_.anamnesticIndex >= 0 && req_.anamnesticIndex < anamnesticCount())) return false;
        const R_Variable& v = variable(file_.getAnamnesticVars().getIndex(req_.anamnesticIndex));
        if (!v.isList() || req_.itemIndex < 0 || req_.itemIndex >= v.getList().getCount()) return false;
    }
    if (bits & CTX_FOLLOWED_ITEM) {
        if (!(req_.followedIndex >= 0 && req_.followedIndex < followedCount())) return false;
        const R_Variable& v = variable(file_.getFollowedVars().getIndex(req_.followedIndex));
        if (!v.isList() || req_.itemIndex < 0 || req_.itemIndex >= v.getList().getCount()) return false;
    }
    return true;
}

// Both counts are 0 when the knowledge file is not ok, so the variable contexts fail instead of
// reading the file.
int Pelam_Advisor::anamnesticCount() const { return file_.isOk() ? file_.getAnamnesticVars().getCount() : 0; }
int Pelam_Advisor::followedCount() const { return file_.isOk() ? file_.getFollowedVars().getCount() : 0; }
int Pelam_Advisor::textCount() const { return file_.getStatistics().getTextCount(); }
const R_Variable& Pelam_Advisor::variable(int index) const { return file_.getVariable(index); }

// The same params, sink and settings, one level deeper, so the depth limit also applies to nested
// blocks.
void Pelam_Advisor::executeBody(Frame& f, const R_A_Template::Body* body) {
    run(f.params, f.sink, body, f.settings, f.depth + 1);
}

// If the chosen part is null, the nested run reports kTemplateNotReady.
void Pelam_Advisor::runBlock(Frame& f, bool thenPart) {
    executeBody(f, thenPart ? f.token->thenPart.get() : f.token->elsePart.get());
}

// ---------------------------------------------------------------------------
// Output. Every text that a command writes passes the pages' one filter
// (r_pagefilter.h): no command output opens a tag or leaves a quoted
// attribute value, and a text shown in a form comes back as it was.

void Pelam_Advisor::putFiltered(Frame& f, std::string_view text) {
    // The filter hands its output in runs, and each run goes straight to the sink.
    r_page::putFilteredRuns(text, [&f](std::string_view run) { f.sink.putText(run); });
}

// Numeric character references whose code point lies outside the code page are written as decimal
// references, bypassing the filter; all other text goes through the filter. For "a&#9786;b", where
// 9786 is outside the code page and the reference is 7 bytes long at i = 1: "a" is filtered,
// "&#9786;" is written, and scanning resumes at 8 with "b".
void Pelam_Advisor::putTyped(Frame& f, std::string_view text) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t length = 0;
        long cp = r_czech::numericReferenceAt(text, i, length);
        // A code point of 0 or less means no reference starts at i; a reference inside the code
        // page is left for the filter.
        if (cp <= 0 || r_czech::inCodePage(static_cast<unsigned long>(cp))) continue;
        putFiltered(f, text.substr(from, i - from));
        f.sink.putText("&#" + std::to_string(cp) + ";");
        from = i + length;
        // Set one short of from because the loop's ++i then lands on from.
        i = from - 1;
    }
    putFiltered(f, text.substr(from));
}

// Undefined unless there is a current proband and both its date of birth and the request's today
// are defined; otherwise it is the decimal years from birth to today.
R_Number Pelam_Advisor::ageToday(const Frame& f) const {
    R_Number age;
    if (req_.currentProband && req_.currentProband->getDOB().isDefined() && f.params.getToday().isDefined())
        f.params.getToday().decimalYearsSince(req_.currentProband->getDOB(), age);
    return age;
}

// get-text: the knowledge text of the loop renders as HTML into the page,
// for the current proband or, without one, for an empty proband. Pictures go
// to the temporary folder and images come from the knowledge base, both over
// the server's own routes.
void Pelam_Advisor::renderText(Frame& f) {
    if (!contextHolds(CTX_TEXT)) return;
    const R_SuperText* text = R_SuperText::of(file_.getText(req_.textIndex));
    if (!text) return;
    const bool forChild = contextHolds(CTX_PROBAND);
    const R_Number age = forChild ? ageToday(f) : R_Number();
    // The same text for the same child, settings and request renders to the
    // same bytes: a kept rendering is written again instead.
    if (req_.textRequestPart.empty())
        req_.textRequestPart =
            R_RenderedTextCache::requestPartOf(f.settings, f.params, {tempDirectory_, tempUrl_, knowledgeBaseUrl_});
    // The key covers the text, the child or null, the age and the request part, so the same text
    // renders separately for each child and age.
    const std::string key = R_RenderedTextCache::keyOf(file_, req_.textIndex, forChild ? req_.currentProband : nullptr,
                                                       age, req_.textRequestPart);
    // A hit writes the kept bytes to the sink, and rendering is skipped.
    if (renderedTexts_.replay(key, f.sink)) return;
    // The recorder passes the output on to the sink while keeping a copy of it, which keep stores
    // under the key after rendering.
    R_RenderedTextCache::Recorder recorder(f.sink);
    R_A_HTMLOutput output(f.settings, recorder, f.params);
    output.setGraphLocation(tempDirectory_, tempUrl_);
    output.setImageUrlBase(knowledgeBaseUrl_);
    if (forChild) {
        text->Render(file_, *req_.currentProband, age, output, 0, &recorder);
    } else {
        // Without a child, the text renders for a proband built empty from the file, and the age
        // stays undefined.
        R_Proband empty(file_);
        text->Render(file_, empty, age, output, 0, &recorder);
    }
    renderedTexts_.keep(key, recorder);
}

void Pelam_Advisor::putNumber(Frame& f, const R_Number& n) { putFiltered(f, n.format()); }

void Pelam_Advisor::putInteger(Frame& f, long value) {
    // 24 bytes hold any 64-bit long with its sign, so to_chars cannot run out of room.
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    putFiltered(f, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

void Pelam_Advisor::putDate(Frame& f, const R_Date& d) { putFiltered(f, d.format(dateFormat_)); }

// The variable formats the value itself, so units and decimals follow its definition in the
// knowledge file.
void Pelam_Advisor::putValue(Frame& f, int varIndex, const R_Number& n) {
    putFiltered(f, variable(varIndex).formatValue(n, false));
}

// ---------------------------------------------------------------------------
// Helpers shared by the command families.

void Pelam_Advisor::Commands::loop(A& a, Frame& f, int count, int& index) {
    // A count of 0 or less runs nothing and leaves index as it was. After the loop, index holds
    // count - 1 until the enclosing run's guard restores it.
    for (int i = 0; i < count; ++i) {
        index = i;
        a.executeBody(f, f.token->thenPart.get());
    }
}

void Pelam_Advisor::Commands::typedOr(A& a, Frame& f, std::string_view field, CommandFn stored) {
    std::string typed;
    // typedField fills typed and returns true only when the form's field was typed. That text goes
    // through putTyped; otherwise the stored-value handler writes.
    if (a.typedField(f.params, field, typed))
        a.putTyped(f, typed);
    else
        stored(a, f);
}

// The buffer leaves room for every byte escaped.
std::string Pelam_Advisor::Commands::encoded(std::string_view text) {
    // Percent-encoding takes at most three bytes per input byte, and the spare bytes stay zero;
    // c_str() cuts the result at the first zero, dropping the unused tail.
    std::string buffer(3 * text.size() + 5, '\0');
    R_A_CGIParameters::encodeUrl(text, buffer.data(), buffer.size());
    return buffer.c_str();
}

// ---------------------------------------------------------------------------
// The command table.

namespace {
// Strict order means sorted with no name twice. string_view compares bytes, so "for-each-text"
// comes before "force-proband-reset" because '-' is below 'c'.
template <typename Entry, size_t n>
constexpr bool strictlySorted(const std::array<Entry, n>& table) {
    for (size_t i = 1; i < n; ++i)
        if (!(table[i - 1].name < table[i].name)) return false;
    return true;
}

// A hash of the name that ignores the case of letters: its length and five
// of its bytes, each with bit 0x20 set (ASCII letters in lower case).
uint32_t foldedHash(std::string_view name) {
    size_t n = name.size();
    // An empty name hashes to 0; the positions below would otherwise index before the start.
    if (n == 0) return 0;
    auto at = [name](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(name[i]) | 0x20); };
    uint32_t h = static_cast<uint32_t>(n);
    // For n = 10 the bytes read are at 0, 9, 5, 3 and 6; for n = 1 all five are byte 0. Setting
    // 0x20 also merges some non-letters, which adds only collisions, since sameName decides the
    // match.
    for (size_t i : {size_t{0}, n - 1, n / 2, n / 3, 2 * n / 3}) h = h * 131 + at(i);
    return h ^ (h >> 13);
}

// Whether name, in lower case, is stored (a lower-case name).
bool sameName(std::string_view stored, std::string_view name) {
    // The lengths are compared first, then the bytes: the stored name must already be lower case,
    // because only the typed name is folded.
    if (stored.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (stored[i] != r_text::toLowerAscii(name[i])) return false;
    return true;
}

// The entries of a table by name: a power-of-two table probed linearly, at
// most half full.
template <typename Entry>
class CommandIndex {
public:
    template <typename Table>
    explicit CommandIndex(const Table& table) {
        // The size is a power of two, at least 16 and at least twice the number of entries; 100
        // entries give 256. The power of two lets & (size - 1) stand for a modulo.
        size_t size = 16;
        while (size < 2 * table.size()) size *= 2;
        slots_.assign(size, nullptr);
        for (const Entry& e : table) {
            size_t i = foldedHash(e.name) & (size - 1);
            while (slots_[i]) i = (i + 1) & (size - 1);
            // The slots point into the table, which must outlive the index; kTable is static.
            slots_[i] = &e;
        }
    }
    const Entry* find(std::string_view name) const {
        size_t mask = slots_.size() - 1;
        // Probing stops at the first empty slot, which is where a miss ends.
        for (size_t i = foldedHash(name) & mask; slots_[i]; i = (i + 1) & mask)
            if (sameName(slots_[i]->name, name)) return slots_[i];
        return nullptr;
    }

private:
    std::vector<const Entry*> slots_;
};
}  // namespace

// Every "if-" and "for-each-" command opens a block: its handler runs a part
// of it or none and the page goes on after its $end.
R_A_Template::Resolved Pelam_Advisor::resolveCommand(std::string_view name) {
    R_A_Template::Resolved r;
    const Command* command = Commands::find(name);
    // An unknown name returns r with its default members.
    if (!command) return r;
    r.command = command;
    // The test reads the stored lower-case name, so a block is recognised in whatever case the
    // template writes it.
    r.block = command->name.starts_with("if-") || command->name.starts_with("for-each-");
    return r;
}

// get-measure-count and get-proband-measure-count share one handler, and the two sides of each
// variable command share one handler through onSide.
const Pelam_Advisor::Command* Pelam_Advisor::Commands::find(std::string_view name) {
    // Sorted by name (checked below), each name once.
    static constexpr std::array kTable = std::to_array<Command>({
        {"for-each-anamnestic", onSide<forEachVariable, Side::kAnamnestic>},
        {"for-each-followed", onSide<forEachVariable, Side::kFollowed>},
        {"for-each-list-item", forEachListItem},
        {"for-each-measure", forEachMeasure},
        {"for-each-proband", forEachProband},
        {"for-each-selected-proband", forEachSelectedProband},
        {"for-each-selected-proband-in-window", forEachSelectedProbandInWindow},
        {"for-each-text", forEachText},
        {"force-proband-reset", forceProbandReset},
        {"get-anamnestic-help-id", onSide<getVariableHelpId, Side::kAnamnestic>},
        {"get-anamnestic-id", onSide<getVariableId, Side::kAnamnestic>},
        {"get-anamnestic-max", onSide<getVariableMax, Side::kAnamnestic>},
        {"get-anamnestic-min", onSide<getVariableMin, Side::kAnamnestic>},
        {"get-anamnestic-name", onSide<getVariableName, Side::kAnamnestic>},
        {"get-anamnestic-unit", onSide<getVariableUnit, Side::kAnamnestic>},
        {"get-anamnestic-value", onSide<getVariableValue, Side::kAnamnestic>},
        {"get-command-order", getCommandOrder},
        {"get-database-file", getDatabaseFile},
        {"get-file-comment", getFileComment},
        {"get-file-copyright", getFileCopyright},
        {"get-followed-help-id", onSide<getVariableHelpId, Side::kFollowed>},
        {"get-followed-id", onSide<getVariableId, Side::kFollowed>},
        {"get-followed-max", onSide<getVariableMax, Side::kFollowed>},
        {"get-followed-min", onSide<getVariableMin, Side::kFollowed>},
        {"get-followed-name", onSide<getVariableName, Side::kFollowed>},
        {"get-followed-unit", onSide<getVariableUnit, Side::kFollowed>},
        {"get-followed-value", onSide<getVariableValue, Side::kFollowed>},
        {"get-ignored-fields", getIgnoredFields},
        {"get-knowledge-base-url", getKnowledgeBaseUrl},
        {"get-list-item-name", getListItemName},
        {"get-list-item-value", getListItemValue},
        {"get-measure-age", getMeasureAge},
        {"get-measure-age-rounded", getMeasureAgeRounded},
        {"get-measure-comment", getMeasureComment},
        {"get-measure-count", getMeasureCount},
        {"get-measure-date", getMeasureDate},
        {"get-measure-id", getMeasureId},
        {"get-measure-order", getMeasureOrder},
        {"get-occupied-fields", getOccupiedFields},
        {"get-page-base-url", getPageBaseUrl},
        {"get-proband-cgi", getProbandCgi},
        {"get-proband-comment", getProbandComment},
        {"get-proband-count", getProbandCount},
        {"get-proband-dob", getProbandDob},
        {"get-proband-id", getProbandId},
        {"get-proband-index", getProbandIndex},
        {"get-proband-measure-count", getMeasureCount},
        {"get-proband-name", getProbandName},
        {"get-proband-xml", getProbandXml},
        {"get-proband-xml-escaped", getProbandXmlEscaped},
        {"get-program-version", getProgramVersion},
        {"get-refused-why", getRefusedWhy},
        {"get-searched-text", getSearchedText},
        {"get-searched-text-cgi", getSearchedTextCgi},
        {"get-text", getText},
        {"get-text-id", getTextId},
        {"get-text-meta", getTextMeta},
        {"get-text-name", getTextName},
        {"get-today-date", getTodayDate},
        {"get-typed-anamnestic-value", onSide<getTypedVariableValue, Side::kAnamnestic>},
        {"get-typed-followed-value", onSide<getTypedVariableValue, Side::kFollowed>},
        {"get-typed-measure-age", getTypedMeasureAge},
        {"get-typed-measure-comment", getTypedMeasureComment},
        {"get-typed-measure-date", getTypedMeasureDate},
        {"get-typed-proband-comment", getTypedProbandComment},
        {"get-typed-proband-dob", getTypedProbandDob},
        {"get-typed-proband-name", getTypedProbandName},
        {"get-user-css", getUserCss},
        {"get-window-top-next", getWindowTopNext},
        {"get-window-top-previous", getWindowTopPrevious},
        {"if-anamnestic-defined", onSide<ifVariableDefined, Side::kAnamnestic>},
        {"if-anamnestic-has-help", onSide<ifVariableHasHelp, Side::kAnamnestic>},
        {"if-anamnestic-list", onSide<ifVariableList, Side::kAnamnestic>},
        {"if-anamnestic-max", onSide<ifVariableMax, Side::kAnamnestic>},
        {"if-anamnestic-min", onSide<ifVariableMin, Side::kAnamnestic>},
        {"if-anamnestic-real", onSide<ifVariableReal, Side::kAnamnestic>},
        {"if-anamnestic-relevant", onSide<ifVariableRelevant, Side::kAnamnestic>},
        {"if-any-measures", ifAnyMeasures},
        {"if-any-probands", ifAnyProbands},
        {"if-command-not-applied", ifCommandNotApplied},
        {"if-command-refused", ifCommandRefused},
        {"if-database-damaged", ifDatabaseDamaged},
        {"if-database-read-only", ifDatabaseReadOnly},
        {"if-followed-defined", onSide<ifVariableDefined, Side::kFollowed>},
        {"if-followed-has-help", onSide<ifVariableHasHelp, Side::kFollowed>},
        {"if-followed-list", onSide<ifVariableList, Side::kFollowed>},
        {"if-followed-max", onSide<ifVariableMax, Side::kFollowed>},
        {"if-followed-min", onSide<ifVariableMin, Side::kFollowed>},
        {"if-followed-real", onSide<ifVariableReal, Side::kFollowed>},
        {"if-followed-relevant", onSide<ifVariableRelevant, Side::kFollowed>},
        {"if-input-ignored", ifInputIgnored},
        {"if-list-item-selected", ifListItemSelected},
        {"if-measure-added", ifMeasureAdded},
        {"if-measure-date-defined", ifMeasureDateDefined},
        {"if-measure-occupied", ifMeasureOccupied},
        {"if-proband-defined", ifProbandDefined},
        {"if-proband-dob-defined", ifProbandDobDefined},
        {"if-proband-is-selected", ifProbandIsSelected},
        {"if-proband-not-found", ifProbandNotFound},
        {"if-proband-sex-female", ifProbandSexFemale},
        {"if-proband-sex-male", ifProbandSexMale},
        {"if-refused-anamnestic", onSide<ifRefusedVariable, Side::kAnamnestic>},
        {"if-refused-followed", onSide<ifRefusedVariable, Side::kFollowed>},
        {"if-refused-measure-age", ifRefusedMeasureAge},
        {"if-refused-measure-comment", ifRefusedMeasureComment},
        {"if-refused-measure-date", ifRefusedMeasureDate},
        {"if-refused-proband-comment", ifRefusedProbandComment},
        {"if-refused-proband-dob", ifRefusedProbandDob},
        {"if-refused-proband-name", ifRefusedProbandName},
        {"if-save-failed", ifSaveFailed},
        {"if-searched-not-found", ifSearchedNotFound},
        {"if-text-available", ifTextAvailable},
        {"if-typed-list-item-selected", ifTypedListItemSelected},
        {"if-typed-sex-female", ifTypedSexFemale},
        {"if-typed-sex-male", ifTypedSexMale},
        {"if-window-next", ifWindowNext},
        {"if-window-previous", ifWindowPrevious},
    });
    // The build fails if a name is added out of order or twice, although the lookup itself hashes
    // and does not rely on the order.
    static_assert(strictlySorted(kTable), "the command table must be sorted by name, each name once");

    // Every page runs hundreds of commands: one probe of an open hash table
    // each, the name's case folded while it is hashed and compared.
    static const CommandIndex<Command> index(kTable);
    return index.find(name);
}
