// Page advisor, request side (see pelam_advisor.h): the database commands
// under the request counter's guard, the TEMP proband of "/temp" and "/xml",
// the search and the choice and reading of the page's template.
#include "pelam_advisor.h"

#include "r_a_cgiparameters.h"
#include "r_a_database.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_parser.h"
#include "r_a_setup.h"
#include "r_file.h"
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

std::string safeText(const P& params, int type) {
    char buffer[kMaxRequestText + 1];
    params.getSafe(type, buffer, sizeof buffer);
    return buffer;
}
}  // namespace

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
    probandIndex_ = measureIndex_ = anamnesticIndex_ = followedIndex_ = textIndex_ = itemIndex_ = -1;
    currentProband_ = nullptr;
    commandRefused_ = false;
    saveFailed_ = false;
    inputIgnored_ = false;
    bool errorPageGiven = params.isDefined(P::kErrorPage) && isIdentifier(params.get(P::kErrorPage));

    bool commandOk = true;
    if (params.isPage("/temp")) {
        useTemp_ = true;
        serveTemp(params);
    } else if (params.isPage("/xml")) {
        useTemp_ = true;
        serveXml(params);
    } else {
        useTemp_ = false;
        commandOk = runCommand(params);
    }

    if (params.isDefined(P::kTId)) textIndex_ = file_.findText(params.get(P::kTId).c_str());

    searchNotFound_ = false;
    if (params.isDefined(P::kSrch)) {
        database_.select(params.get(P::kSrch).c_str());
        if (database_.getSelectedCount() == 0) {
            database_.select(nullptr);
            searchNotFound_ = true;
        }
    } else {
        database_.select(nullptr);
    }

    std::string page;
    if (!commandOk && errorPageGiven) {
        page = params.get(P::kErrorPage);
    } else if (params.isDefined(P::kPage) && isIdentifier(params.get(P::kPage))) {
        page = params.get(P::kPage);
    } else {
        page = defaultPage_;
    }
    if (page.empty()) return;

    R_A_Parser parser(pageDirectory_ + page + pageExtension_);
    if (!parser.isOk()) {
        sink.error(R_A_Output::kWrongSourceFile, page.c_str());
        return;
    }
    sink.begin();
    execute(params, sink, parser, settings, 0);
    sink.end();
}

bool Pelam_Advisor::runCommand(const R_A_Parameters& params) {
    bool orderOk = params.isNumber(P::kOrder) && counter_.matches(params.getInteger(P::kOrder));
    if (orderOk) counter_.next();
    bool changing = params.isCommand("new") || params.isCommand("del") || params.isCommand("set");
    if (orderOk && params.isCommand("new")) {
        commandNew(params);
    } else if (orderOk && params.isCommand("del")) {
        commandDelete(params);
    } else if (orderOk && params.isCommand("set")) {
        commandSet(params);
    } else {
        commandRefused_ = changing;
        selectFromRequest(params);
    }
    return true;
}

void Pelam_Advisor::probandFromRequest(const R_A_Parameters& params) {
    if (params.isDefined(P::kPId))
        probandIndex_ = database_.getIndex(params.get(P::kPId).c_str(), params.getContext());
}

int Pelam_Advisor::measureFromRequest(const R_A_Parameters& params) const {
    if (!currentProband_ || !params.isNumber(P::kMId)) return -1;
    int m = params.getInteger(P::kMId);
    return m >= 0 && m < currentProband_->getRecordCount() ? m : -1;
}

void Pelam_Advisor::commandNew(const R_A_Parameters& params) {
    probandFromRequest(params);
    int sex = sexFromRequest(params);
    if (probandIndex_ < 0 && sex != 2) probandIndex_ = database_.addRecord(sex);
    textsFromRequest(params);
    if (probandIndex_ < 0) return;
    currentProband_ = database_.getProband(probandIndex_);
    if (!currentProband_) return;
    dobFromRequest(params, *currentProband_);
    R_Date date;
    R_Number age;
    timeFromRequest(params, date, age);
    if (!params.isDefined(P::kMId) && (date.isDefined() || age.isDefined()))
        measureIndex_ = currentProband_->addRecord(age, date);
    // The new measurement may be merged with one of the same day: the blank
    // fields of the form must not erase what that one holds.
    std::string comment = safeText(params, P::kMCmt);
    if (measureIndex_ >= 0 && !comment.empty())
        currentProband_->setRecordComment(measureIndex_, comment.c_str());
    else if (!r_text::normalizedSpace(comment).empty())
        inputIgnored_ = true;  // a comment without a measurement to hold it
    valuesFromRequest(params, false);
    saveFailed_ = !database_.save();
}

void Pelam_Advisor::commandSet(const R_A_Parameters& params) {
    probandFromRequest(params);
    textsFromRequest(params);
    if (probandIndex_ < 0) return;
    currentProband_ = database_.getProband(probandIndex_);
    if (!currentProband_) return;
    int sex = sexFromRequest(params);
    if (sex != 2) currentProband_->setSex(sex);
    dobFromRequest(params, *currentProband_);
    // An id that names no measurement of this child changes no measurement.
    if (params.isDefined(P::kMId)) measureIndex_ = measureFromRequest(params);
    if (measureIndex_ >= 0) {
        if (params.isDefined(P::kMCmt))
            currentProband_->setRecordComment(measureIndex_, params.get(P::kMCmt).c_str());
        R_Date date = currentProband_->getRecordDate(measureIndex_);
        R_Number age = currentProband_->getRecordAge(measureIndex_);
        timeFromRequest(params, date, age);
        if (date.isDefined() || age.isDefined())
            measureIndex_ = currentProband_->setRecordTime(measureIndex_, age, date);
    }
    valuesFromRequest(params, true);
    saveFailed_ = !database_.save();
}

void Pelam_Advisor::commandDelete(const R_A_Parameters& params) {
    if (!params.isDefined(P::kPId)) return;
    probandFromRequest(params);
    if (!params.isDefined(P::kMId)) {
        // Only a request without any measurement id deletes the whole child.
        if (probandIndex_ >= 0 && probandIndex_ < database_.getN())
            saveFailed_ = !database_.removeRecord(probandIndex_);
        probandIndex_ = measureIndex_ = -1;
        return;
    }
    if (probandIndex_ >= 0) currentProband_ = database_.getProband(probandIndex_);
    int m = measureFromRequest(params);
    if (m >= 0) {
        currentProband_->removeRecord(m);
        saveFailed_ = !database_.save();
    }
    measureIndex_ = -1;
}

void Pelam_Advisor::selectFromRequest(const R_A_Parameters& params) {
    probandFromRequest(params);
    if (probandIndex_ < 0 || !params.isDefined(P::kMId)) return;
    currentProband_ = database_.getProband(probandIndex_);
    measureIndex_ = measureFromRequest(params);
    currentProband_ = nullptr;  // execute finds it again
}

int Pelam_Advisor::sexFromRequest(const R_A_Parameters& params) {
    if (!params.isDefined(P::kPSex) || params.get(P::kPSex).empty()) return 2;
    char c = r_text::toUpperAscii(params.get(P::kPSex)[0]);
    return c == 'M' ? 0 : c == 'F' ? 1 : 2;
}

void Pelam_Advisor::textsFromRequest(const R_A_Parameters& params) {
    if (probandIndex_ < 0) return;
    if (params.isDefined(P::kPCmt)) database_.setText(probandIndex_, 1, safeText(params, P::kPCmt).c_str());
    if (params.isDefined(P::kPName)) database_.setText(probandIndex_, 0, safeText(params, P::kPName).c_str());
}

// A field left empty clears its value; a text that is no date or number
// leaves the value as it was and marks the input as ignored, so that a typing
// error never wipes what is stored.
void Pelam_Advisor::timeFromRequest(const R_A_Parameters& params, R_Date& date, R_Number& age) {
    if (params.isDefined(P::kMDate)) dateFromField(params.get(P::kMDate), date);
    if (params.isDefined(P::kMAge)) {
        R_Number parsed;
        if (parsed.parseText(params.get(P::kMAge)) || r_text::normalizedSpace(params.get(P::kMAge)).empty())
            age = parsed;
        else
            inputIgnored_ = true;
    }
}

void Pelam_Advisor::dobFromRequest(const R_A_Parameters& params, R_Proband& proband) {
    if (!params.isDefined(P::kPDob)) return;
    R_Date dob = proband.getDOB();
    dateFromField(params.get(P::kPDob), dob);
    if (dob != proband.getDOB()) proband.setDOB(dob);
}

// The page shows dates in the configured format, which need not be the
// day-month-year order that parsing reads: a date sent back as it was shown
// keeps the stored date.
void Pelam_Advisor::dateFromField(std::string_view raw, R_Date& date) {
    std::string text = r_text::normalizedSpace(raw);
    if (date.isDefined() && text == date.format(dateFormat_)) return;
    R_Date parsed;
    if (text.empty() || parsed.parse(text))
        date = parsed;
    else
        inputIgnored_ = true;
}

void Pelam_Advisor::valuesFromRequest(const R_A_Parameters& params, bool blankErases) {
    if (!currentProband_ || probandIndex_ < 0) return;
    for (int i = 0; i < params.getCount(); ++i) {
        const char* name = params.getName(i).c_str();
        bool anamnestic = currentProband_->isAnamnesticVar(name);
        bool followed = !anamnestic && measureIndex_ >= 0 && currentProband_->isFollowedVar(name);
        if (!anamnestic && !followed) {
            // A measured value without a measurement (no date and no age) has
            // nowhere to go: say so rather than drop it silently.
            if (measureIndex_ < 0 && currentProband_->isFollowedVar(name) &&
                !r_text::normalizedSpace(params.getValue(i)).empty())
                inputIgnored_ = true;
            continue;
        }
        R_Number value;
        if (!value.parseText(params.getValue(i)) && !r_text::normalizedSpace(params.getValue(i)).empty()) {
            inputIgnored_ = true;  // not a number: the stored value stays
            continue;
        }
        if (!blankErases && !value.isDefined()) continue;
        R_Number old, stored;
        if (anamnestic)
            currentProband_->getAnamnesticValue(name, old);
        else
            currentProband_->getFollowedValue(measureIndex_, name, old);
        // A form shows values rounded to their variable's precision: sent back
        // unchanged, such a value keeps the stored one with its full precision.
        int var = anamnestic ? file_.getAnamnesticVars().getIndex(currentProband_->findAnamnesticVar(name))
                             : file_.getFollowedVars().getIndex(currentProband_->findFollowedVar(name));
        R_Number shown(file_.getVariable(var).formatValue(old, false));
        if (old.isDefined() && value.isDefined() && shown.equals(value.get())) continue;
        if (anamnestic) {
            currentProband_->setAnamnesticValue(name, value);
            currentProband_->getAnamnesticValue(name, stored);
        } else {
            currentProband_->setFollowedValue(measureIndex_, name, value);
            currentProband_->getFollowedValue(measureIndex_, name, stored);
        }
        if (value.isDefined() && !stored.isDefined()) {
            // Outside the variable's valid values: keep what was stored.
            inputIgnored_ = true;
            if (anamnestic)
                currentProband_->setAnamnesticValue(name, old);
            else
                currentProband_->setFollowedValue(measureIndex_, name, old);
        }
    }
}

void Pelam_Advisor::serveTemp(const R_A_Parameters& params) {
    tempProband_.clear();
    tempName_.set(params.isDefined(P::kPName) ? params.get(P::kPName) : std::string_view());
    tempComment_.set(params.isDefined(P::kPCmt) ? params.get(P::kPCmt) : std::string_view());
    int sex = sexFromRequest(params);
    if (sex == 2) return;
    tempProband_.setSex(sex);
    if (params.isDefined(P::kPDob)) tempProband_.setDOB(params.get(P::kPDob).c_str());
    R_Number age;
    R_Date date;
    int record = -1;
    for (int i = 0; i < params.getCount(); ++i) {
        const std::string& name = params.getName(i);
        const std::string& text = params.getValue(i);
        if (r_text::equalsNoCase(name, "_DATE")) {
            record = -1;
            date = R_Date(text);
        } else if (r_text::equalsNoCase(name, "_AGE")) {
            record = -1;
            age = R_Number();
            age.parseText(text);
        } else if (tempProband_.isAnamnesticVar(name.c_str())) {
            R_Number value;
            value.parseText(text);
            tempProband_.setAnamnesticValue(name.c_str(), value);
        } else if (tempProband_.isFollowedVar(name.c_str())) {
            if (record < 0 && ((date.isDefined() && tempProband_.getDOB().isDefined()) || age.isDefined())) {
                record = tempProband_.addRecord(age, date);
                age = R_Number();
                date = R_Date();
            }
            if (record >= 0) {
                R_Number value;
                value.parseText(text);
                tempProband_.setFollowedValue(record, name.c_str(), value);
            }
        }
    }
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
    cgi.setValue(P::kPSex, proband.getSex() == 0 ? "M" : "F");
    if (proband.getDOB().isDefined()) cgi.setValue(P::kPDob, proband.getDOB().format("%d.%m.%Y"));
    const R_File& file = proband.getFile();
    if (file.isOk()) {
        const R_MeasuredVariables& anamnestic = file.getAnamnesticVars();
        for (int i = 0; i < anamnestic.getCount(); ++i) {
            const R_Number& v = proband.getAnamnesticValue(i);
            if (v.isDefined()) cgi.addPair(anamnestic.getVariable(i).str(), v.format());
        }
        const R_MeasuredVariables& followed = file.getFollowedVars();
        for (int r = 0; r < proband.getRecordCount(); ++r) {
            if (proband.getRecordAge(r).isDefined()) cgi.addPair("_AGE", proband.getRecordAge(r).format());
            if (proband.getRecordDate(r).isDefined())
                cgi.addPair("_DATE", proband.getRecordDate(r).format("%d.%m.%Y"));
            for (int i = 0; i < followed.getCount(); ++i) {
                const R_Number& v = proband.getFollowedValue(r, i);
                if (v.isDefined()) cgi.addPair(followed.getVariable(i).str(), v.format());
            }
        }
    }
    if (page) cgi.setValue(P::kPage, page);
    for (size_t size = kFirstTextBuffer; size <= kMaxTextBuffer; size *= 2) {
        std::string buffer(size, '\0');
        if (cgi.buildLink(nullptr, buffer.data(), size)) {
            link.assign(buffer.c_str());
            return true;
        }
    }
    return false;
}
