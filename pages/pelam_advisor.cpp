// Page advisor, request side (see pelam_advisor.h): the database commands
// under the request counter's guard, each tried on a copy of the child before
// it is applied, the TEMP proband of "/temp" and "/xml" and its addition to
// the database, the search and the choice and reading of the page's template.
#include "pelam_advisor.h"

#include "r_a_cgiparameters.h"
#include "r_a_database.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_setup.h"
#include "r_czechtext.h"
#include "r_evaluationcache.h"
#include "r_growingbuffer.h"
#include "r_file.h"
#include "r_sex.h"
#include "r_textutil.h"
#include "r_variable.h"

namespace {
using P = R_A_Parameters;

// Longest name or comment taken from a request.
constexpr size_t kMaxRequestText = 2048;
// First size of the buffers that hold a proband's link or XML; they double
// until the text fits, up to kMaxTextBuffer.
constexpr size_t kFirstTextBuffer = 8192;
constexpr size_t kMaxTextBuffer = size_t(1) << 26;

// A non-empty text of letters, digits, '_', '-' and '.': no path separator
// or blank can lead out of the page directory.
bool isIdentifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || r_text::isDigit(c) || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The labels that the input notice gives the form's own fields (Windows-1250).
struct FieldLabel {
    int type;
    const char* label;
};
const FieldLabel kFieldLabels[] = {
    {P::kPName, "Jm\xE9no"},
    {P::kPSex, "Pohlav\xED"},
    {P::kPDob, "Datum narozen\xED"},
    {P::kPCmt, "Pozn\xE1mka"},
    {P::kMDate, "Datum m\xEC\xF8" "en\xED"},
    {P::kMAge, "V\xECk"},
    {P::kMCmt, "Pozn\xE1mka k m\xEC\xF8" "en\xED"},
};

// Why a field was refused, after its label (Windows-1250).
constexpr const char* kTooLong = "del\x9A\xED ne\x9E 2048 znak\xF9";
constexpr const char* kForeignCharacters = "znaky, kter\xE9 nelze ulo\x9Eit: ";
// Why a field of a new measurement was refused: "measurement no. N has it
// already" (Windows-1250), N after the first part.
constexpr const char* kOccupiedBy = "m\xEC\xF8" "en\xED \xE8. ";
constexpr const char* kOccupiedHas = " u\x9E tento \xFA" "daj m\xE1";

// The characters of a field's text that Windows-1250 lacks (sent by the
// browser as numeric references), each once, as references joined by blanks;
// empty when there are none.
std::string foreignCharacters(std::string_view raw) {
    std::string found;
    for (size_t i = 0; i < raw.size(); ++i) {
        size_t length = 0;
        long cp = r_czech::numericReferenceAt(raw, i, length);
        if (cp <= 0 || r_czech::inCodePage(static_cast<unsigned long>(cp))) continue;
        std::string reference = "&#" + std::to_string(cp) + ";";
        if (found.find(reference) == std::string::npos) found += (found.empty() ? "" : " ") + reference;
        i += length - 1;
    }
    return found;
}

// The age in years, on the day of the request, of a child born on dob;
// undefined when either date is.
R_Number ageOnRequestDay(const R_A_Parameters& params, const R_Date& dob) {
    R_Number age;
    params.getToday().decimalYearsSince(dob, age);
    return age;
}

// A measurement's date that a form accepts: a date, not after the day of the
// request and not before the date of birth (where those are known).
bool measureDateFits(const R_Date& date, const R_Date& dob, const R_A_Parameters& params) {
    const R_Date today = params.getToday();
    if (!date.isDefined()) return false;
    if (today.isDefined() && date.dayNumber() > today.dayNumber()) return false;
    return !dob.isDefined() || date.dayNumber() >= dob.dayNumber();
}

// A measurement's age that a form accepts: 0 to kMaxAge years and, with the
// date of birth known, not above the child's age on the day of the request
// (a measurement in the future).
bool measureAgeFits(const R_Number& age, const R_Date& dob, const R_A_Parameters& params) {
    if (!age.isDefined() || age.get() < 0 || age.get() > Pelam_Advisor::kMaxAge) return false;
    const R_Number today = ageOnRequestDay(params, dob);
    return !today.isDefined() || age.get() <= today.get();
}
}  // namespace

// A text field of the request as typed: characters that the browser sent as
// numeric references become their nearest text (a form whose stored texts
// hold characters outside the code page is refused before they are stored),
// white space is normalised (as the XML form stores texts). Nothing else is
// changed: output is escaped where written.
std::string Pelam_Advisor::fieldText(const R_A_Parameters& params, int type) {
    if (!params.isDefined(type)) return std::string();
    return r_text::normalizedSpace(r_czech::decodeNumericReferences(params.get(type)));
}

// The same, at most 2048 bytes (a longer stored text is refused before).
std::string Pelam_Advisor::requestText(const R_A_Parameters& params, int type) {
    std::string text = fieldText(params, type);
    if (text.size() > kMaxRequestText) {
        text.resize(kMaxRequestText);
        r_text::normalizeSpace(text);
    }
    return text;
}

Pelam_Advisor::Pelam_Advisor(const R_File& file, R_A_Database& database)
    : file_(file), database_(database), tempProband_(file), textList_(file) {}

Pelam_Advisor::~Pelam_Advisor() = default;

void Pelam_Advisor::setPageNaming(std::string_view pageUrl, std::string_view pageDirectory,
                                  std::string_view extension) {
    pageUrl_ = pageUrl;
    pageDirectory_ = pageDirectory;
    pageExtension_ = extension;
}

void Pelam_Advisor::setOptionPair(std::string_view tempDirectory, std::string_view tempUrl) {
    tempDirectory_ = tempDirectory;
    tempUrl_ = tempUrl;
}

void Pelam_Advisor::handleRequest(const R_A_Parameters& params, R_A_Output& sink, const R_A_Setup& settings) {
    req_ = RequestState{};
    // The page's evaluations are shared by its table, notes and graphs and
    // dropped when the request ends.
    R_EvaluationCache::Scope evaluations;
    bool errorPageGiven = params.isDefined(P::kErrorPage) && isIdentifier(params.get(P::kErrorPage));

    bool commandOk = true;
    // "/temp" is matched without regard to case, "/xml" exactly.
    if (params.isPage("/temp")) {
        req_.useTemp = true;
        commandOk = runTempCommand(params);
    } else if (params.getPage() == "/xml") {
        req_.useTemp = true;
        serveXml(params);
    } else {
        commandOk = runCommand(params);
    }

    if (params.isDefined(P::kTId)) req_.textIndex = file_.findText(params.get(P::kTId).c_str());

    if (params.isDefined(P::kSrch)) {
        database_.select(requestText(params, P::kSrch).c_str());
        if (database_.getSelectedCount() == 0) {
            database_.select(nullptr);
            req_.searchNotFound = true;
        }
    } else {
        database_.select(nullptr);
    }

    std::string page;
    if (req_.probandNotFound) {
        page = defaultPage_;  // the list, with the notice
    } else if (!commandOk && errorPageGiven) {
        page = params.get(P::kErrorPage);
    } else if (params.isDefined(P::kPage) && isIdentifier(params.get(P::kPage))) {
        page = params.get(P::kPage);
    } else {
        page = defaultPage_;
    }
    if (page.empty()) return;

    std::shared_ptr<const R_A_Template> parsed = templates_.open(pageDirectory_ + page + pageExtension_);
    if (!parsed) {
        sink.error(R_A_Output::kWrongSourceFile, page.c_str());
        return;
    }
    sink.begin();
    run(params, sink, &parsed->body(), settings, 0);
    sink.end();
}

bool Pelam_Advisor::takeOrder(const R_A_Parameters& params) {
    bool orderOk = params.isNumber(P::kOrder) && counter_.matches(params.getInteger(P::kOrder));
    if (orderOk) counter_.next();
    return orderOk;
}

bool Pelam_Advisor::runCommand(const R_A_Parameters& params) {
    bool orderOk = takeOrder(params);
    bool changing = params.isCommand("new") || params.isCommand("del") || params.isCommand("set");
    if (orderOk && changing && !database_.checkWritable()) {
        // Nothing may be accepted that could not be saved (also where this
        // program no longer holds the file): the page says why.
        req_.commandNotApplied = true;
        selectFromRequest(params);
    } else if (orderOk && params.isCommand("new")) {
        commandNew(params);
    } else if (orderOk && params.isCommand("del")) {
        commandDelete(params);
    } else if (orderOk && params.isCommand("set")) {
        commandSet(params);
    } else {
        req_.commandRefused = changing;
        selectFromRequest(params);
    }
    return !req_.commandNotApplied;
}

bool Pelam_Advisor::probandFromRequest(const R_A_Parameters& params) {
    if (!params.isDefined(P::kPId)) return true;
    req_.probandIndex = database_.getIndex(params.get(P::kPId).c_str(), params.getContext());
    req_.probandNotFound = req_.probandIndex < 0;
    return !req_.probandNotFound;
}

int Pelam_Advisor::measureFromRequest(const R_A_Parameters& params, const R_Proband* proband) {
    if (!proband || !params.isNumber(P::kMId)) return -1;
    int m = params.getInteger(P::kMId);
    return m >= 0 && m < proband->getRecordCount() ? m : -1;
}

// Every change is tried on a copy first: a field that is not understood
// leaves the database as it was, and the form is shown again as typed.
void Pelam_Advisor::commandNew(const R_A_Parameters& params) {
    if (!probandFromRequest(params)) return;  // an id that names no child adds nothing
    bool newChild = req_.probandIndex < 0;
    int sex = sexFromRequest(params);
    if (newChild && sex == r_sex::kUndefined) return;
    charactersFromRequest(params);
    textsFromRequest(params, newChild);
    R_Proband trial(file_);
    if (newChild)
        trial.setSex(sex);
    else
        trial.assign(*database_.getProband(req_.probandIndex));
    int measure = -1;
    newToProband(params, trial, measure);
    if (req_.inputIgnored || !req_.occupiedFields.empty()) {
        req_.commandNotApplied = true;
        // The measurement occupied, as the stored child numbers it.
        if (!req_.occupiedFields.empty() && !newChild && measure >= 0)
            req_.occupiedMeasure = database_.getProband(req_.probandIndex)
                                       ->findOccasion(trial.getRecordAge(measure), trial.getRecordDate(measure));
        return;
    }
    if (newChild) req_.probandIndex = database_.addRecord(sex);
    if (req_.probandIndex < 0) return;
    applyTexts(params);
    req_.currentProband = database_.getProband(req_.probandIndex);
    newToProband(params, *req_.currentProband, req_.measureIndex);
    req_.addedMeasure = req_.measureIndex;
    req_.saveFailed = !database_.save();
}

void Pelam_Advisor::newToProband(const R_A_Parameters& params, R_Proband& proband, int& measure) {
    dobFromRequest(params, proband);
    R_Date date;
    R_Number age;
    timeFromRequest(params, proband.getDOB(), date, age);
    if (!params.isDefined(P::kMId) && (date.isDefined() || age.isDefined())) {
        measure = proband.addRecord(age, date);
        // Merged with a stored measurement of the same occasion that had no
        // date: the date fills it.
        if (measure >= 0 && date.isDefined() && !proband.getRecordDate(measure).isDefined())
            measure = proband.setRecordTime(measure, age, date);
    }
    // The new measurement may be merged with one of the same occasion: the
    // blank fields of the form must not erase what that one holds, and a
    // value or comment fills only an empty one.
    valuesFromRequest(params, proband, measure, false);
    std::string comment = requestText(params, P::kMCmt);
    if (measure >= 0 && !comment.empty()) {
        const std::string& stored = proband.getRecordComment(measure).str();
        if (stored.empty())
            proband.setRecordComment(measure, comment.c_str());
        else if (stored != comment)
            occupyField(R_A_CGIParameters::getTypeName(P::kMCmt));
    } else if (!comment.empty() && !timeIgnored()) {
        ignoreField(R_A_CGIParameters::getTypeName(P::kMCmt));  // no measurement to hold it
    }
}

void Pelam_Advisor::commandSet(const R_A_Parameters& params) {
    if (!probandFromRequest(params) || req_.probandIndex < 0) return;
    charactersFromRequest(params);
    textsFromRequest(params, false);
    R_Proband trial(file_);
    trial.assign(*database_.getProband(req_.probandIndex));
    int measure = -1;
    setToProband(params, trial, measure);
    if (req_.inputIgnored) {
        req_.commandNotApplied = true;
        req_.currentProband = database_.getProband(req_.probandIndex);
        req_.measureIndex = measureFromRequest(params, req_.currentProband);
        req_.currentProband = nullptr;  // execute finds it again
        return;
    }
    applyTexts(params);
    req_.currentProband = database_.getProband(req_.probandIndex);
    setToProband(params, *req_.currentProband, req_.measureIndex);
    req_.saveFailed = !database_.save();
}

void Pelam_Advisor::setToProband(const R_A_Parameters& params, R_Proband& proband, int& measure) {
    int sex = sexFromRequest(params);
    if (sex != r_sex::kUndefined) proband.setSex(sex);
    dobFromRequest(params, proband);
    // An id that names no measurement of this child changes no measurement.
    if (params.isDefined(P::kMId)) measure = measureFromRequest(params, &proband);
    if (measure >= 0) {
        if (params.isDefined(P::kMCmt)) proband.setRecordComment(measure, requestText(params, P::kMCmt).c_str());
        R_Date date = proband.getRecordDate(measure);
        R_Number age = proband.getRecordAge(measure);
        timeFromRequest(params, proband.getDOB(), date, age);
        if (date.isDefined() || age.isDefined()) measure = proband.setRecordTime(measure, age, date);
    }
    valuesFromRequest(params, proband, measure, true);
}

void Pelam_Advisor::commandDelete(const R_A_Parameters& params) {
    if (!params.isDefined(P::kPId)) return;
    if (!probandFromRequest(params)) return;
    if (!params.isDefined(P::kMId)) {
        // Only a request without any measurement id deletes the whole child.
        if (req_.probandIndex >= 0 && req_.probandIndex < database_.getN())
            req_.saveFailed = !database_.removeRecord(req_.probandIndex);
        req_.probandIndex = req_.measureIndex = -1;
        return;
    }
    req_.currentProband = database_.getProband(req_.probandIndex);
    int m = measureFromRequest(params, req_.currentProband);
    if (m >= 0) {
        req_.currentProband->removeRecord(m);
        req_.saveFailed = !database_.save();
    }
    req_.measureIndex = -1;
}

void Pelam_Advisor::selectFromRequest(const R_A_Parameters& params) {
    probandFromRequest(params);
    if (req_.probandIndex < 0 || !params.isDefined(P::kMId)) return;
    req_.measureIndex = measureFromRequest(params, database_.getProband(req_.probandIndex));
}

int Pelam_Advisor::sexFromRequest(const R_A_Parameters& params) {
    if (!params.isDefined(P::kPSex) || params.get(P::kPSex).empty()) return r_sex::kUndefined;
    char c = r_text::toUpperAscii(params.get(P::kPSex)[0]);
    return c == 'M' ? r_sex::kMale : c == 'F' ? r_sex::kFemale : r_sex::kUndefined;
}

// Names are trimmed, and a name of blanks only is no name: such a child
// would have no link in the list. Names and comments are stored whole or not
// at all.
void Pelam_Advisor::textsFromRequest(const R_A_Parameters& params, bool nameRequired) {
    bool given = params.isDefined(P::kPName);
    if ((given || nameRequired) && fieldText(params, P::kPName).empty())
        ignoreField(R_A_CGIParameters::getTypeName(P::kPName));
    for (int type : {P::kPName, P::kPCmt, P::kMCmt})
        if (fieldText(params, type).size() > kMaxRequestText)
            ignoreField(R_A_CGIParameters::getTypeName(type), kTooLong);
}

void Pelam_Advisor::charactersFromRequest(const R_A_Parameters& params) {
    auto check = [this](std::string_view name, std::string_view raw) {
        std::string found = foreignCharacters(raw);
        if (!found.empty()) ignoreField(name, kForeignCharacters + found);
    };
    for (int type : {P::kPName, P::kPDob, P::kPCmt, P::kMDate, P::kMAge, P::kMCmt})
        if (params.isDefined(type)) check(R_A_CGIParameters::getTypeName(type), params.get(type));
    if (!file_.isOk()) return;
    for (int i = 0; i < params.getCount(); ++i) {
        const std::string& name = params.getName(i);
        if (file_.getAnamnesticVars().findPosition(name) >= 0 || file_.getFollowedVars().findPosition(name) >= 0)
            check(name, params.getValue(i));
    }
}

void Pelam_Advisor::applyTexts(const R_A_Parameters& params) {
    if (req_.probandIndex < 0) return;
    if (params.isDefined(P::kPCmt))
        database_.setText(req_.probandIndex, R_A_Database::kCommentText,
                          requestText(params, P::kPCmt).c_str());
    if (params.isDefined(P::kPName))
        database_.setText(req_.probandIndex, R_A_Database::kNameText, requestText(params, P::kPName).c_str());
}

// A field left empty clears its value; a text that is no date or number
// leaves the value as it was and is noted, so that a typing error never
// wipes what is stored.
void Pelam_Advisor::timeFromRequest(const R_A_Parameters& params, const R_Date& dob, R_Date& date,
                                    R_Number& age) {
    if (params.isDefined(P::kMDate)) {
        R_Date typed = date;
        bool ok = dateFromField(params.get(P::kMDate), typed) &&
                  (!typed.isDefined() || measureDateFits(typed, dob, params));
        if (ok)
            date = typed;
        else
            ignoreField(R_A_CGIParameters::getTypeName(P::kMDate));
    }
    if (params.isDefined(P::kMAge)) {
        R_Number parsed;
        bool blank = r_text::normalizedSpace(params.get(P::kMAge)).empty();
        bool number = parsed.parseFormText(params.get(P::kMAge));
        // "?" (unknown) erases like a blank field does.
        if ((number && (!parsed.isDefined() || measureAgeFits(parsed, dob, params))) || blank)
            age = parsed;
        else
            ignoreField(R_A_CGIParameters::getTypeName(P::kMAge));
    }
}

// A date of birth after the day of the request, after a dated measurement of
// the child, or such that the child is younger today than the age of an
// undated measurement, is not understood.
void Pelam_Advisor::dobFromRequest(const R_A_Parameters& params, R_Proband& proband) {
    if (!params.isDefined(P::kPDob)) return;
    R_Date dob = proband.getDOB();
    R_Date today = params.getToday();
    bool ok = dateFromField(params.get(P::kPDob), dob);
    if (ok && dob.isDefined()) {
        if (today.isDefined() && dob.dayNumber() > today.dayNumber()) ok = false;
        const R_Number oldest = ageOnRequestDay(params, dob);
        for (int r = 0; ok && r < proband.getRecordCount(); ++r) {
            const R_Date& measured = proband.getRecordDate(r);
            const R_Number& age = proband.getRecordAge(r);
            if (measured.isDefined() && measured.dayNumber() < dob.dayNumber()) ok = false;
            if (!measured.isDefined() && age.isDefined() && oldest.isDefined() && age.get() > oldest.get()) ok = false;
        }
    }
    if (!ok) {
        ignoreField(R_A_CGIParameters::getTypeName(P::kPDob));
        return;
    }
    if (dob != proband.getDOB()) proband.setDOB(dob);
}

// The page shows dates in the configured format, which need not be the
// day-month-year order that parsing reads: a date sent back as it was shown
// keeps the stored date.
bool Pelam_Advisor::dateFromField(std::string_view raw, R_Date& date) const {
    std::string text = r_text::normalizedSpace(raw);
    if (date.isDefined() && text == date.format(dateFormat_)) return true;
    R_Date parsed;
    if (!text.empty() && !parsed.parseFormText(text)) return false;
    date = parsed;
    return true;
}

bool Pelam_Advisor::timeIgnored() const {
    for (const RequestState::IgnoredField& f : req_.ignoredFields)
        if (f.name == R_A_CGIParameters::getTypeName(P::kMDate) || f.name == R_A_CGIParameters::getTypeName(P::kMAge))
            return true;
    return false;
}

void Pelam_Advisor::ignoreField(std::string_view name, std::string_view why) {
    req_.inputIgnored = true;
    for (const RequestState::IgnoredField& f : req_.ignoredFields)
        if (f.name == name) return;
    req_.ignoredFields.push_back({std::string(name), std::string(why)});
}

void Pelam_Advisor::occupyField(std::string_view name) {
    for (const std::string& f : req_.occupiedFields)
        if (f == name) return;
    req_.occupiedFields.emplace_back(name);
}

bool Pelam_Advisor::fieldRefused(std::string_view name) const {
    for (const RequestState::IgnoredField& f : req_.ignoredFields)
        if (r_text::equalsNoCase(f.name, name)) return true;
    for (const std::string& f : req_.occupiedFields)
        if (r_text::equalsNoCase(f, name)) return true;
    return false;
}

std::string Pelam_Advisor::refusalWhy(std::string_view name) const {
    for (const RequestState::IgnoredField& f : req_.ignoredFields)
        if (r_text::equalsNoCase(f.name, name)) return f.why.empty() ? std::string() : " (" + f.why + ")";
    if (req_.occupiedMeasure < 0) return std::string();
    return std::string(" (") + kOccupiedBy + std::to_string(req_.occupiedMeasure + 1) + kOccupiedHas + ")";
}

std::string Pelam_Advisor::ignoredFieldLabels() const {
    std::string labels;
    for (const RequestState::IgnoredField& f : req_.ignoredFields) {
        if (!labels.empty()) labels += ", ";
        labels += fieldLabel(f.name);
        if (!f.why.empty()) labels += " (" + f.why + ")";
    }
    return labels;
}

std::string Pelam_Advisor::occupiedFieldLabels() const {
    std::string labels;
    for (const std::string& name : req_.occupiedFields) {
        if (!labels.empty()) labels += ", ";
        labels += fieldLabel(name);
    }
    return labels;
}

std::string Pelam_Advisor::fieldLabel(const std::string& name) const {
    int type = R_A_CGIParameters::findType(name);
    for (const FieldLabel& l : kFieldLabels)
        if (l.type == type) return l.label;
    if (file_.isOk()) {
        int a = file_.getAnamnesticVars().findPosition(name);
        if (a >= 0) return variable(file_.getAnamnesticVars().getIndex(a)).getName().str();
        int f = file_.getFollowedVars().findPosition(name);
        if (f >= 0) return variable(file_.getFollowedVars().getIndex(f)).getName().str();
    }
    return name;
}

bool Pelam_Advisor::typedField(const R_A_Parameters& params, std::string_view name, std::string& text) const {
    if (!req_.commandNotApplied) return false;
    int type = R_A_CGIParameters::findType(name);
    if (type >= 0) {
        if (!params.isDefined(type)) return false;
        text = params.get(type);
        return true;
    }
    for (int i = 0; i < params.getCount(); ++i) {
        if (params.getName(i) == name) {
            text = params.getValue(i);
            return true;
        }
    }
    return false;
}

void Pelam_Advisor::valuesFromRequest(const R_A_Parameters& params, R_Proband& proband, int measure,
                                      bool blankErases) {
    for (int i = 0; i < params.getCount(); ++i) {
        const char* name = params.getName(i).c_str();
        bool anamnestic = proband.isAnamnesticVar(name);
        bool followed = !anamnestic && measure >= 0 && proband.isFollowedVar(name);
        bool blank = r_text::normalizedSpace(params.getValue(i)).empty();
        if (!anamnestic && !followed) {
            // A measured value without a measurement (no date and no age) has
            // nowhere to go: say so rather than drop it silently, unless the
            // date or age that would have held it is already named.
            if (measure < 0 && proband.isFollowedVar(name) && !blank && !timeIgnored()) ignoreField(name);
            continue;
        }
        R_Number value;
        if (!value.parseFormText(params.getValue(i)) && !blank) {
            ignoreField(name);  // not a number: the stored value stays
            continue;
        }
        if (!blankErases && !value.isDefined()) continue;
        R_Number old, stored;
        if (anamnestic)
            proband.getAnamnesticValue(name, old);
        else
            proband.getFollowedValue(measure, name, old);
        // A form shows values rounded to their variable's precision: sent back
        // unchanged, such a value keeps the stored one with its full precision.
        int var = anamnestic ? file_.getAnamnesticVars().getIndex(proband.findAnamnesticVar(name))
                             : file_.getFollowedVars().getIndex(proband.findFollowedVar(name));
        R_Number shown(file_.getVariable(var).formatValue(old, false));
        if (old.isDefined() && value.isDefined() && (old.equals(value.get()) || shown.equals(value.get()))) continue;
        if (!blankErases && followed && old.isDefined()) {
            occupyField(name);  // a new measurement never replaces a stored value
            continue;
        }
        if (anamnestic) {
            proband.setAnamnesticValue(name, value);
            proband.getAnamnesticValue(name, stored);
        } else {
            proband.setFollowedValue(measure, name, value);
            proband.getFollowedValue(measure, name, stored);
        }
        if (value.isDefined() && !stored.isDefined()) {
            // Outside the variable's valid values: keep what was stored.
            ignoreField(name);
            if (anamnestic)
                proband.setAnamnesticValue(name, old);
            else
                proband.setFollowedValue(measure, name, old);
        }
    }
}

// "/temp" runs no database command but this one: "new" adds the child of
// the form. A stale order shows the error page, which shows that child again.
bool Pelam_Advisor::runTempCommand(const R_A_Parameters& params) {
    if (!params.isCommand("new")) {
        serveTemp(params, false);
        return true;
    }
    const bool orderOk = takeOrder(params);
    const bool adding = orderOk && database_.isWritable();
    serveTemp(params, adding);
    if (!orderOk) {
        req_.commandRefused = true;
        return false;
    }
    if (adding) {
        charactersFromRequest(params);
        textsFromRequest(params, true);
    }
    if (!adding || req_.inputIgnored) {
        req_.commandNotApplied = true;
        return false;
    }
    addTempProband(params);
    return true;
}

void Pelam_Advisor::addTempProband(const R_A_Parameters& params) {
    req_.probandIndex = database_.addRecord(tempProband_.getSex());
    if (req_.probandIndex < 0) return;
    applyTexts(params);
    database_.getProband(req_.probandIndex)->assign(tempProband_);
    req_.useTemp = false;
    req_.saveFailed = !database_.save();
}

void Pelam_Advisor::serveTemp(const R_A_Parameters& params, bool strict) {
    tempProband_.clear();
    tempName_.set(requestText(params, P::kPName));
    tempComment_.set(requestText(params, P::kPCmt));
    int sex = sexFromRequest(params);
    if (sex == r_sex::kUndefined) {
        if (strict) ignoreField(R_A_CGIParameters::getTypeName(P::kPSex));
        return;
    }
    tempProband_.setSex(sex);
    if (params.isDefined(P::kPDob)) {
        tempProband_.setDOB(params.get(P::kPDob).c_str());
        // A date of birth that is no date, or after the day of the request.
        const R_Date& dob = tempProband_.getDOB();
        const R_Date today = params.getToday();
        bool fits = dob.isDefined() ? !today.isDefined() || dob.dayNumber() <= today.dayNumber()
                                    : r_text::normalizedSpace(params.get(P::kPDob)).empty();
        if (strict && !fits) ignoreField(R_A_CGIParameters::getTypeName(P::kPDob));
    }
    TempCursor at;
    for (int i = 0; i < params.getCount(); ++i) tempPair(params, i, at, strict);
}

// Each "_DATE" or "_AGE" opens a new measurement that collects the followed
// values after it.
void Pelam_Advisor::tempPair(const R_A_Parameters& params, int pair, TempCursor& at, bool strict) {
    const std::string& name = params.getName(pair);
    const std::string& text = params.getValue(pair);
    const R_Date& dob = tempProband_.getDOB();
    if (r_text::equalsNoCase(name, "_DATE")) {
        at.record = -1;
        at.date = R_Date(text);
        if (strict && !measureDateFits(at.date, dob, params))
            ignoreField(R_A_CGIParameters::getTypeName(P::kMDate));
    } else if (r_text::equalsNoCase(name, "_AGE")) {
        at.record = -1;
        at.age = R_Number();
        at.age.parseText(text);
        if (strict && !measureAgeFits(at.age, dob, params))
            ignoreField(R_A_CGIParameters::getTypeName(P::kMAge));
    } else if (tempProband_.isAnamnesticVar(name.c_str())) {
        tempValue(name, text, -1, strict);
    } else if (tempProband_.isFollowedVar(name.c_str())) {
        if (at.record < 0 && ((at.date.isDefined() && dob.isDefined()) || at.age.isDefined())) {
            at.record = tempProband_.addRecord(at.age, at.date);
            at.age = R_Number();
            at.date = R_Date();
        }
        if (at.record >= 0)
            tempValue(name, text, at.record, strict);
        else if (strict)
            ignoreField(name);  // no measurement to hold it
    }
}

// A value of the TEMP proband: anamnestic (record -1) or of that measurement.
// Strictly, it must be stored as it reads and replace no other value of a
// measurement of the same occasion.
void Pelam_Advisor::tempValue(const std::string& name, const std::string& text, int record, bool strict) {
    R_Number value, old, stored;
    value.parseText(text);
    if (record < 0) {
        tempProband_.setAnamnesticValue(name.c_str(), value);
        tempProband_.getAnamnesticValue(name.c_str(), stored);
    } else {
        tempProband_.getFollowedValue(record, name.c_str(), old);
        tempProband_.setFollowedValue(record, name.c_str(), value);
        tempProband_.getFollowedValue(record, name.c_str(), stored);
    }
    bool replaced = old.isDefined() && !(stored.isDefined() && old.equals(stored.get()));
    if (strict && (!stored.isDefined() || !stored.equals(value.get()) || replaced)) ignoreField(name);
}

void Pelam_Advisor::serveXml(const R_A_Parameters& params) {
    tempProband_.clear();
    tempName_.clear();
    tempComment_.clear();
    for (int i = 0; i < params.getCount(); ++i) {
        if (r_text::equalsNoCase(params.getName(i), "_XML") &&
            tempProband_.readXML(params.getValue(i).c_str()))
            break;
    }
}

bool Pelam_Advisor::writeCGI(const R_Proband& proband, std::string_view name, std::string_view comment,
                             const char* page, std::string& link) {
    link.clear();
    if (!proband.isSexDefined()) return false;
    R_A_CGIParameters cgi;
    if (page) cgi.setPage("/temp");
    cgi.setValue(P::kPName, name);
    cgi.setValue(P::kPCmt, comment);
    cgi.setValue(P::kPSex, proband.getSex() == r_sex::kMale ? "M" : "F");
    if (proband.getDOB().isDefined()) cgi.setValue(P::kPDob, proband.getDOB().format("%d.%m.%Y"));
    const R_File& file = proband.getFile();
    if (file.isOk()) {
        const R_MeasuredVariables& anamnestic = file.getAnamnesticVars();
        for (int i = 0; i < anamnestic.getCount(); ++i) {
            const R_Number& v = proband.getAnamnesticValue(i);
            if (v.isDefined()) cgi.addPair(anamnestic.getVariable(i).str(), v.formatExact());
        }
        const R_MeasuredVariables& followed = file.getFollowedVars();
        for (int r = 0; r < proband.getRecordCount(); ++r) {
            if (proband.getRecordAge(r).isDefined()) cgi.addPair("_AGE", proband.getRecordAge(r).formatExact());
            if (proband.getRecordDate(r).isDefined())
                cgi.addPair("_DATE", proband.getRecordDate(r).format("%d.%m.%Y"));
            for (int i = 0; i < followed.getCount(); ++i) {
                const R_Number& v = proband.getFollowedValue(r, i);
                if (v.isDefined()) cgi.addPair(followed.getVariable(i).str(), v.formatExact());
            }
        }
    }
    if (page) cgi.setValue(P::kPage, page);
    std::string buffer;
    if (!r_buffer::fillGrowing(buffer, kFirstTextBuffer, kMaxTextBuffer, [&](std::string& b) {
            return cgi.buildLink(nullptr, b.data(), b.size()) ? r_buffer::Fill::Done
                                                              : r_buffer::Fill::TooSmall;
        }))
        return false;
    link.assign(buffer.c_str());
    return true;
}
