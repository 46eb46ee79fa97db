// Pelam_Advisor: the page advisor. It turns one request into one page: it
// applies the database command of the request ("_cmd" new, del, set) under
// the request counter's guard, fills the TEMP proband for "/temp" and "/xml",
// runs the search, chooses the page and runs its template through the
// template interpreter (execute) and the command table into the page sink.
// State kept between requests: the request counter, the TEMP proband with its
// name and comment, the configuration. State of one request: RequestState
// (the loop context, the search's outcome and the outcome of its command),
// made afresh at the start of handleRequest. A command whose form holds a field that is not understood
// changes nothing: it is tried on a copy of the child first and applied only
// when every field was understood; the page then shows the form as typed.
// A new measurement on the occasion of a stored one may fill its empty
// fields but never replaces a stored value or comment: such a form is
// refused the same way, naming that measurement. The page can tell each
// refused field beside it (if-refused-...). "/temp" with "_cmd" "new" adds
// the child of its form to the database when every value of the form finds
// its place in it (runTempCommand).
// Callers hold the request lock; nothing here locks by itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_requestcounter.h"
#include "r_a_template.h"
#include "r_a_templatecache.h"
#include "r_a_textlist.h"
#include "r_date.h"
#include "r_number.h"
#include "r_proband.h"
#include "r_renderedtextcache.h"
#include "r_string.h"

class R_A_Database;
class R_A_Output;
class R_A_Parameters;
class R_A_Setup;
class R_File;
class R_Variable;

class Pelam_Advisor {
public:
    // Context bits of contextHolds.
    static constexpr int CTX_ANAMNESTIC = 1;
    static constexpr int CTX_FOLLOWED = 2;
    static constexpr int CTX_PROBAND_INDEX = 4;
    static constexpr int CTX_MEASURE = 8;
    static constexpr int CTX_TEXT = 16;
    static constexpr int CTX_ANAMNESTIC_ITEM = 32;
    static constexpr int CTX_FOLLOWED_ITEM = 64;
    static constexpr int CTX_PROBAND = 128;
    // Deepest block body that runs (the page itself is depth 0).
    static constexpr int kMaxDepth = 16;
    // The greatest age in years that a form accepts for a measurement.
    static constexpr double kMaxAge = 150.0;
    // The build's version (the project's, see the top CMakeLists.txt).
    static constexpr const char* kProgramVersion = PELAM_VERSION_TEXT;

    // Neither the knowledge file nor the database is owned; both outlive the
    // advisor.
    Pelam_Advisor(const R_File& file, R_A_Database& database);
    ~Pelam_Advisor();
    Pelam_Advisor(const Pelam_Advisor&) = delete;
    Pelam_Advisor& operator=(const Pelam_Advisor&) = delete;

    // Configuration, set once by the shell before the first request.
    void setDefaultPage(std::string_view name) { defaultPage_ = name; }
    void setDateFormat(std::string_view format) { dateFormat_ = format; }
    void setPageNaming(std::string_view pageUrl, std::string_view pageDirectory, std::string_view extension);
    void setStartValue(std::string_view knowledgeBaseUrl) { knowledgeBaseUrl_ = knowledgeBaseUrl; }
    void setOptionPair(std::string_view tempDirectory, std::string_view tempUrl);
    // The style sheet of the current style, given before each request (empty
    // for none).
    void setRequestValue(std::string_view styleSheet) { styleSheet_ = styleSheet; }

    // Serves one request: command or TEMP proband, search, page choice, then
    // the template into the sink (begin, the page, end). A template that cannot
    // be read is reported to the sink (code 3) and nothing is written; with no
    // page name at all nothing is written either.
    void handleRequest(const R_A_Parameters& params, R_A_Output& sink, const R_A_Setup& settings);
    // Runs a template text as a page: parses it (R_A_Template), as the pages'
    // templates are when they are read, then copies its text to the sink and
    // runs each command.
    void execute(const R_A_Parameters& params, R_A_Output& sink, std::shared_ptr<const std::string> text,
                 const R_A_Setup& settings);

    // The database was changed outside the pages (chosen, restored, copied):
    // ids and command orders of pages already shown must not apply any more.
    void noteDatabaseChanged() { counter_.next(); }

    // The proband as a query text that "/temp" reads back: "_p_name",
    // "_p_cmt", "_p_sex", "_p_dob", the defined anamnestic values and, per
    // measurement, "_AGE", "_DATE" and its defined followed values, numbers
    // with every digit (R_Number::formatExact). With a page the link is
    // "/temp?..." and ends with "_page". False (link empty) when the proband
    // has no sex.
    static bool writeCGI(const R_Proband& proband, std::string_view name, std::string_view comment,
                         const char* page, std::string& link);

    // For tests and the shell: the TEMP proband and the request counter.
    const R_Proband& getTempProband() const { return tempProband_; }
    const R_A_RequestCounter& getRequestCounter() const { return counter_; }

private:
    // Puts back the loop indices at the end of a run of execute.
    struct LoopIndexGuard;
    // What one run of execute computes, an entry of the command table and
    // the handlers grouped by command family (pelam_advisor_commands.h).
    struct Frame;
    struct Command;
    struct Commands;
    using CommandFn = void (*)(Pelam_Advisor&, Frame&);

    // Request handling. runCommand is false when the command was refused
    // for its input or because changes cannot be saved.
    bool runCommand(const R_A_Parameters& params);
    // "/temp": the TEMP proband from the form; with "_cmd" "new" under a
    // valid "_order", it is also added to the database as a new record.
    // False when that addition was refused (stale order) or not applied.
    bool runTempCommand(const R_A_Parameters& params);
    // The TEMP proband, read strictly, as a new record with the form's name
    // and comment; it becomes the current database proband.
    void addTempProband(const R_A_Parameters& params);
    // Whether "_order" is the request counter's id; the counter then advances.
    bool takeOrder(const R_A_Parameters& params);
    void commandNew(const R_A_Parameters& params);
    void commandSet(const R_A_Parameters& params);
    void commandDelete(const R_A_Parameters& params);
    void selectFromRequest(const R_A_Parameters& params);
    // probandIndex from "_p_id"; false (and probandNotFound set) when an id
    // was given that names no child.
    bool probandFromRequest(const R_A_Parameters& params);
    // "_m_id" as a measurement of proband, -1 when it is not one.
    static int measureFromRequest(const R_A_Parameters& params, const R_Proband* proband);
    // Checks the texts of the form: a blank name is not understood
    // (nameRequired: a missing one neither); a name or comment longer than
    // 2048 bytes is refused. applyTexts stores the name and comment.
    void textsFromRequest(const R_A_Parameters& params, bool nameRequired);
    // Notes every field of the form (texts, dates, age, values) that holds
    // characters outside Windows-1250, which the browser sends as numeric
    // references: they cannot be stored as typed.
    void charactersFromRequest(const R_A_Parameters& params);
    void applyTexts(const R_A_Parameters& params);
    // The form of "new" and of "set" applied to proband; measure receives the
    // measurement concerned (-1 none). Fields not understood are noted.
    void newToProband(const R_A_Parameters& params, R_Proband& proband, int& measure);
    void setToProband(const R_A_Parameters& params, R_Proband& proband, int& measure);
    // The request's values of proband and measurement. A correction
    // (blankErases) replaces stored values and an empty field (or "?") erases
    // one; a new measurement only fills empty fields, and a value that would
    // replace a stored one is noted (occupyField) and not set. A text that is
    // no number, or a value outside the variable's valid values, changes
    // nothing and is noted.
    void valuesFromRequest(const R_A_Parameters& params, R_Proband& proband, int measure, bool blankErases);
    // Fills the TEMP proband from a "/temp" form. With strict set, every field
    // that finds no place in it is noted (ignoreField): no sex, a date or age
    // that a form would refuse, a value that is no number or outside its
    // variable's valid values, a measured value without a measurement or one
    // that would replace another of the same occasion.
    void serveTemp(const R_A_Parameters& params, bool strict);
    // Where serveTemp stands in the form: the date and age that open the next
    // measurement and the measurement that collects values (-1 none).
    struct TempCursor {
        R_Date date;
        R_Number age;
        int record = -1;
    };
    void tempPair(const R_A_Parameters& params, int pair, TempCursor& at, bool strict);
    void tempValue(const std::string& name, const std::string& text, int record, bool strict);
    void serveXml(const R_A_Parameters& params);
    static int sexFromRequest(const R_A_Parameters& params);
    // Date and age of a measurement from the form; a date after the day of
    // the request or before the date of birth, an age below 0 or, with the
    // date of birth known, above the child's age on the day of the request,
    // is not understood.
    void timeFromRequest(const R_A_Parameters& params, const R_Date& dob, R_Date& date, R_Number& age);
    void dobFromRequest(const R_A_Parameters& params, R_Proband& proband);
    // The date of a form field into date; false when the text is no date.
    bool dateFromField(std::string_view raw, R_Date& date) const;
    // Notes a field (its parameter name) that was not understood, with why
    // when the label alone does not say it (the first note of a field wins).
    void ignoreField(std::string_view name, std::string_view why = {});
    // Notes a field of a new measurement whose stored value or comment it
    // would replace.
    void occupyField(std::string_view name);
    // The date or the age of the measurement was not understood.
    bool timeIgnored() const;
    // Whether the field (its parameter name, letter case aside) was not
    // understood or was occupied; and why, as " (why)" after its label, or
    // empty when the refusal alone says it.
    bool fieldRefused(std::string_view name) const;
    std::string refusalWhy(std::string_view name) const;
    // The labels of the fields not understood, each with its why, joined by
    // ", "; those of the fields occupied; the label of one field (its
    // variable's name for a value). Labels may hold numeric references to
    // characters outside the code page (write them with putTyped).
    std::string ignoredFieldLabels() const;
    std::string occupiedFieldLabels() const;
    std::string fieldLabel(const std::string& name) const;
    // A text field of the request as it is stored (see the definition):
    // fieldText whole, requestText cut to kMaxRequestText bytes.
    static std::string fieldText(const R_A_Parameters& params, int type);
    static std::string requestText(const R_A_Parameters& params, int type);
    // The text of a form field as the browser sent it, when the page shows
    // the form again after its command was not applied; false when the page
    // shows stored values.
    bool typedField(const R_A_Parameters& params, std::string_view name, std::string& text) const;

    // Interpreter.
    // True when the context bits hold; otherwise a condition runs neither
    // part (the text goes on after the block either way).
    bool contextHolds(int bits) const;
    // Runs the then-part or the else-part of the running block command one
    // level deeper.
    void runBlock(Frame& f, bool thenPart);
    // Runs a parsed body (null: a block without $end) at depth; the
    // interpreter proper.
    void run(const R_A_Parameters& params, R_A_Output& sink, const R_A_Template::Body* body,
             const R_A_Setup& settings, int depth);
    // Runs a body one level deeper than the frame.
    void executeBody(Frame& f, const R_A_Template::Body* body);
    // The command table's entry of a name, for parsing templates.
    static R_A_Template::Resolved resolveCommand(std::string_view name);
    void putFiltered(Frame& f, std::string_view text);
    // A text as the browser sent it: numeric references to characters outside
    // the code page stay references, so the browser shows those characters
    // again; everything else is filtered.
    void putTyped(Frame& f, std::string_view text);
    void knowWindow(Frame& f) const;
    void putNumber(Frame& f, const R_Number& n);
    // The current proband's age at the request's date; undefined without a
    // proband or either date.
    R_Number ageToday(const Frame& f) const;
    void renderText(Frame& f);
    void putInteger(Frame& f, long value);
    void putDate(Frame& f, const R_Date& d);
    void putValue(Frame& f, int varIndex, const R_Number& n);
    int anamnesticCount() const;
    int followedCount() const;
    int textCount() const;
    const R_Variable& variable(int index) const;

    // Everything that one request computes, made afresh by handleRequest so
    // that nothing of an earlier request is seen.
    struct RequestState {
        // The loop context: indices (-1 none) of the database record, its
        // measurement, the anamnestic and followed variable, the knowledge
        // text and the list item; the proband the commands read; whether it
        // is the TEMP proband of "/temp" or "/xml".
        int probandIndex = -1;
        int measureIndex = -1;
        int anamnesticIndex = -1;
        int followedIndex = -1;
        int textIndex = -1;
        int itemIndex = -1;
        R_Proband* currentProband = nullptr;
        bool useTemp = false;
        // The search ("_srch") matched no child: every child is shown.
        bool searchNotFound = false;
        // The request asked for a database command that its "_order" did not
        // allow (stale, replayed or missing): nothing was changed.
        bool commandRefused = false;
        // The request's command changed the database in memory but the file
        // could not be written (full disk, or a file that did not load
        // completely): the page must not look as if the change were stored.
        bool saveFailed = false;
        // Some field of the command's form was not understood (no date, no
        // number, outside the variable's valid values, a blank or too long
        // name, characters outside the code page): the command changed
        // nothing. ignoredFields holds their parameter names, each with why
        // when its label does not say it, in form order.
        struct IgnoredField {
            std::string name;
            std::string why;
        };
        bool inputIgnored = false;
        std::vector<IgnoredField> ignoredFields;
        // A new measurement fell on the occasion of a stored one (same date,
        // or an age less than a day apart) and would have replaced its values
        // or comment: the command changed nothing. occupiedFields holds the
        // parameter names of those fields; occupiedMeasure is that
        // measurement of the current proband (-1 when it was not found).
        std::vector<std::string> occupiedFields;
        int occupiedMeasure = -1;
        // The measurement that the request's "new" command stored (a new one,
        // or the one of the same occasion whose empty fields it filled), -1
        // when it stored none.
        int addedMeasure = -1;
        // The field whose refusal block (if-refused-...) runs: the one that
        // get-refused-why explains.
        std::string refusedField;
        // The request named a child ("_p_id") that does not exist (deleted,
        // or an id of an earlier run): the list is shown instead.
        bool probandNotFound = false;
        // The request's command was not applied: input not understood, or a
        // database whose changes cannot be saved.
        bool commandNotApplied = false;
        // What the request gives the keys of the texts it renders (see
        // R_RenderedTextCache::requestPartOf); made at the first text.
        std::string textRequestPart;
    };

    const R_File& file_;
    R_A_Database& database_;
    RequestState req_;
    R_Proband tempProband_;
    R_String tempName_;
    R_String tempComment_;
    R_A_RequestCounter counter_;
    R_A_TextList textList_;
    std::string defaultPage_;
    std::string knowledgeBaseUrl_;
    std::string pageUrl_;
    std::string pageDirectory_;
    // The templates read and parsed so far, read again when their files change.
    R_A_TemplateCache templates_{&Pelam_Advisor::resolveCommand, kMaxDepth};
    std::string dateFormat_ = R_Date::kDefaultFormat;
    std::string pageExtension_ = ".htm";
    std::string tempDirectory_;
    std::string tempUrl_;
    std::string styleSheet_;
    // Knowledge texts rendered by earlier requests.
    R_RenderedTextCache renderedTexts_;
};
