// The import wizard's logic (see pelam_importwizard.h).
#include "pelam_importwizard.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pelam_log.h"
#include "pelam_strings.h"
#include "r_a_czconvert.h"
#include "r_a_database.h"
#include "r_a_registry.h"
#include "r_a_uihost.h"
#include "r_date.h"
#include "r_pathutil.h"
#include "r_processrunner.h"
#include "r_proband.h"
#include "r_sex.h"
#include "r_textutil.h"

namespace {

// The file of that name in dir, its name's letters compared without case as
// the predecessor's own system did; empty when there is none.
std::string findNoCase(const std::string& dir, const char* name) {
    // predecessorDir is empty when the program path has no separator; the current folder is then
    // not searched.
    if (dir.empty()) return {};
    // The exact name is tried first; the folder is listed only when it is not found.
    if (fileExistsIn(name, dir)) return dir + name;
    std::error_code ec;
    // A folder that cannot be listed gives an error code and no entries instead of an exception;
    // the first match in listing order wins.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string found = entry.path().filename().string();
        if (r_text::equalsNoCase(found, name) && fileExists(dir + found)) return dir + found;
    }
    return {};
}

bool isExecutable(const std::string& path) { return fileExists(path) && ::access(path.c_str(), X_OK) == 0; }

// A 150-character piece keeps its first 100.
std::string cut(const std::string& text) { return text.substr(0, Pelam_ImportWizard::kMaxPiece); }

}  // namespace

Pelam_ImportWizard::Pelam_ImportWizard(Services services) : services_(std::move(services)) {
    // Without an underLock the work runs directly, so callers that hold no lock need not supply
    // one.
    if (!services_.underLock) services_.underLock = [](const std::function<void()>& work) { work(); };
}

std::string Pelam_ImportWizard::toolSetting(const R_A_Registry& settings) {
    return settings.getStringDefault(kToolSetting, "");
}

void Pelam_ImportWizard::message(const char* text) const {
    services_.host.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                              R_A_UiHost::Icon::Error, R_A_UiHost::Answer::Ok);
}

int Pelam_ImportWizard::run(View& view) {
    // Records added to a database that did not load whole or is read only
    // could never be saved: say so before the user chooses anything.
    if (!services_.database.checkWritable()) {
        message(pelam_strings::kDatabaseNotSaved);
        return 0;
    }
    if (!services_.tool.empty()) {
        // The default path is tried first and cleared when no file is there, so the program dialog
        // then starts empty.
        programPath_ = kDefaultProgramPath;
        if (!programExists()) programPath_.clear();
        if (!view.findProgram(*this) || !programExists()) return 0;
        if (!checkInstallation()) return 0;
        // The result is not checked here: runConversion ends only while exportExists(), and
        // convert looks for the file again after the tool has run.
        fileInPredecessorDir(kExportFile, exportPath_);
        if (!view.runConversion(*this) || !exportExists()) return 0;
    } else if (!view.chooseExportFile(std::string(), exportPath_) || !exportExists()) {
        return 0;
    }
    if (!readList()) return 0;
    if (!view.chooseProbands(*this)) return 0;
    // The options are reset on each run, so the choices of an earlier run do not carry over.
    options_ = Options{};
    if (!view.chooseOptions(options_)) return 0;
    return addSelected(view);
}

// ---- Finding the program and running the conversion ----

bool Pelam_ImportWizard::programExists() const { return !programPath_.empty() && fileExists(programPath_); }

std::string Pelam_ImportWizard::predecessorDir() const {
    // "C:\TARN2\T2.EXE" gives "C:\TARN2\"; both separators count because the path may come from
    // either system.
    size_t at = programPath_.find_last_of("\\/");
    return at == std::string::npos ? std::string() : programPath_.substr(0, at + 1);
}

bool Pelam_ImportWizard::fileInPredecessorDir(const char* name, std::string& path) const {
    path = findNoCase(predecessorDir(), name);
    return !path.empty();
}

bool Pelam_ImportWizard::toolExists() const {
    const std::string& tool = services_.tool;
    // A name containing '/' is taken as a path and is not searched for in PATH.
    if (tool.find('/') != std::string::npos) return isExecutable(tool);
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // The '<=' also visits the entry after the last colon. An empty entry ("a::b", or an unset
    // PATH) is skipped by the end > begin test.
    for (size_t begin = 0; begin <= dirs.size();) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        addBackslash(dir);
        if (end > begin && isExecutable(dir + tool)) return true;
        begin = end + 1;
    }
    return false;
}

bool Pelam_ImportWizard::checkInstallation() {
    bool ok = true;
    std::string found;
    // The loop stops at the first missing file, so the message appears at most once. The tool is
    // still checked, so both messages can appear.
    for (const char* name : kDatabaseFiles) {
        if (!fileInPredecessorDir(name, found)) {
            message(pelam_strings::kTarn2DatabaseMissing);
            ok = false;
            break;
        }
    }
    if (!toolExists()) {
        message(pelam_strings::kTarn2ToolMissing);
        ok = false;
    }
    return ok;
}

bool Pelam_ImportWizard::exportExists() const { return !exportPath_.empty() && fileExists(exportPath_); }

bool Pelam_ImportWizard::convert(View& view) {
    // Success needs both a clean result and EXPORT.XML found beside the program afterwards; a tool
    // that exits cleanly without writing it counts as failed.
    R_ProcessRunner::Result result = R_ProcessRunner::runAndWait({services_.tool, programPath_});
    if (result.succeeded() && fileInPredecessorDir(kExportFile, exportPath_)) return true;
    services_.log.print(Pelam_Log::kWarning, "The conversion tool %s failed (started %d, exit code %d).",
                        pathText(services_.tool).c_str(), result.started ? 1 : 0, result.exitCode);
    message(pelam_strings::kTarn2ToolFailed);
    std::string chosen;
    // A chosen file replaces exportPath_ only when it exists; otherwise the path found before is
    // kept.
    if (view.chooseExportFile(predecessorDir(), chosen) && fileExists(chosen)) exportPath_ = chosen;
    return exportExists();
}

// ---- Reading the list ----

bool Pelam_ImportWizard::readList() {
    list_.load(services_.knowledge, exportPath_, services_.reporter);
    // A list read from UTF-8 or Windows-1250 holds the system's texts already.
    if (list_.inDosCodePage()) convertTexts(list_);
    // Skipped entries are reported as a warning; the import goes on with the rest.
    if (list_.getSkippedCount() > 0) {
        char text[512];
        std::snprintf(text, sizeof text, pelam_strings::kTarn2Skipped, list_.getSkippedCount());
        services_.host.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                                  R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
    }
    if (list_.getCount() == 0) {
        message(pelam_strings::kTarn2NoProbands);
        return false;
    }
    return true;
}

int Pelam_ImportWizard::convertTexts(R_ImportList& list) {
    // Both converters analyse every text of every candidate, and the one whose score is higher is
    // used.
    R_A_CZConvert dos(R_A_CZConvert::_enc_CP852, R_A_CZConvert::_enc_Windows);
    R_A_CZConvert kam(R_A_CZConvert::_enc_Kamenicky, R_A_CZConvert::_enc_Windows);
    const int types[] = {R_ImportProband::_name, R_ImportProband::_address, R_ImportProband::_comment,
                         R_ImportProband::_diagnosis};
    for (int i = 0; i < list.getCount(); ++i) {
        for (int typ : types) {
            dos.analyse(list.getText(i, typ).str(), false);
            kam.analyse(list.getText(i, typ).str(), false);
        }
    }
    // A tie goes to Kamenický.
    bool kamenicky = kam.score() >= dos.score();
    const R_A_CZConvert& chosen = kamenicky ? kam : dos;
    for (int i = 0; i < list.getCount(); ++i)
        for (int typ : types) chosen.convert(list.getText(i, typ));
    return kamenicky ? R_A_CZConvert::_enc_Kamenicky : R_A_CZConvert::_enc_CP852;
}

const R_String& Pelam_ImportWizard::candidateName(int index) const {
    return list_.getText(index, R_ImportProband::_name);
}

bool Pelam_ImportWizard::selectCandidates(const std::vector<int>& indexes) {
    // All flags are cleared first, so each call replaces the earlier selection. Out-of-range
    // indexes are ignored: {-1, 7} with 5 candidates returns false.
    for (int i = 0; i < list_.getCount(); ++i) list_.setSelected(i, false);
    bool any = false;
    for (int i : indexes) {
        if (i < 0 || i >= list_.getCount()) continue;
        list_.setSelected(i, true);
        any = true;
    }
    return any;
}

// ---- Adding the chosen candidates ----

std::string Pelam_ImportWizard::buildComment(const std::string& comment, const std::string& address,
                                             const std::string& diagnosis, const Options& options) {
    // With an empty comment, address "Praha" and diagnosis "X", the result is "Praha; X". Only the
    // pieces are cut, not the separators.
    std::string text = cut(comment);
    auto append = [&text](const std::string& piece) {
        if (piece.empty()) return;
        if (!text.empty()) text += "; ";
        text += cut(piece);
    };
    if (options.addressToComment) append(address);
    if (options.diagnosisToComment) append(diagnosis);
    return text;
}

const char* Pelam_ImportWizard::sexText(int sex) {
    if (sex == r_sex::kMale) return pelam_strings::kBoy;
    if (sex == r_sex::kFemale) return pelam_strings::kGirl;
    return pelam_strings::kSexUnknown;
}

Pelam_ImportWizard::Candidate Pelam_ImportWizard::describe(int index, bool similar) const {
    Candidate c;
    c.name = list_.getText(index, R_ImportProband::_name).str();
    c.diagnosis = list_.getText(index, R_ImportProband::_diagnosis).str();
    c.address = list_.getText(index, R_ImportProband::_address).str();
    c.comment = list_.getText(index, R_ImportProband::_comment).str();
    int sex = r_sex::kUndefined;
    R_Date birth;
    list_.getSexAndBirth(services_.knowledge, index, sex, birth);
    c.sex = sexText(sex);
    // A birth date comes out as day.month.year, as in "05.03.1998".
    c.birth = birth.format("%d.%m.%Y");
    c.similar = similar;
    return c;
}

int Pelam_ImportWizard::addSelected(View& view) {
    // Skip moves on to the next candidate and End stops the loop. Only candidates whose record was
    // created are counted.
    int added = 0;
    for (int i = 0; i < list_.getCount(); ++i) {
        if (!list_.isSelected(i)) continue;
        bool ok = false;
        Decision decision = offer(view, i, ok);
        if (decision == Decision::End) break;
        if (ok) ++added;
    }
    // A failed save is reported once, after the loop, however many saves failed.
    if (saveFailed_) message(pelam_strings::kTarn2NotSaved);
    return added;
}

Pelam_ImportWizard::Decision Pelam_ImportWizard::offer(View& view, int i, bool& added) {
    R_A_Database& db = services_.database;
    bool shown = false, similar = false;
    std::uint64_t count = 0;  // the change count when the candidate was shown
    for (;;) {
        bool ask = false;
        services_.underLock([&] {
            // The confirmation dialog waits without the lock: a page may add
            // or rename a child meanwhile. What it said still holds when the
            // database did not change, or when a record of the same name is
            // there as it was then (or missing as then); otherwise the
            // candidate is shown again.
            bool now = shown && db.getChangeCount() == count ? similar
                                                             : db.findByName(candidateName(i).c_str()) >= 0;
            bool needsAsking = options_.confirmEvery || (options_.confirmSuspected && now);
            // A candidate is asked about again only when its similarity changed. Example: with
            // only confirmSuspected set, a candidate shown as similar whose namesake was renamed
            // meanwhile gives now false, so no asking is needed and it is added directly.
            if (needsAsking && (!shown || now != similar)) {
                ask = true;
                similar = now;
                count = db.getChangeCount();
                return;
            }
            // The check and the add run under one lock, so a page cannot change the database
            // between them.
            added = addCandidate(i);
        });
        if (!ask) return Decision::Add;
        shown = true;
        // The dialog waits outside the lock; after Add the loop checks the database again before
        // adding.
        Decision decision = view.confirm(describe(i, similar));
        if (decision != Decision::Add) return decision;
    }
}

bool Pelam_ImportWizard::addCandidate(int i) {
    R_A_Database& db = services_.database;
    // A negative index means no record was created; nothing else is then written.
    int index = db.addRecord(0);
    if (index < 0) {
        services_.log.print(Pelam_Log::kWarning, "Can not create new proband record in database.");
        return false;
    }
    db.setText(index, R_A_Database::kNameText, candidateName(i).c_str());
    // When there is no proband for the record, only its name and comment are set.
    if (R_Proband* proband = db.getProband(index)) list_.getProband(i, *proband);
    std::string comment = buildComment(list_.getText(i, R_ImportProband::_comment).str(),
                                       list_.getText(i, R_ImportProband::_address).str(),
                                       list_.getText(i, R_ImportProband::_diagnosis).str(), options_);
    db.setText(index, R_A_Database::kCommentText, comment.c_str());
    // The record stays in memory (and is saved at the end of the run if it
    // can be); the user is told once, at the end of the import.
    if (!db.save()) {
        services_.log.print(Pelam_Log::kWarning, "Can not save proband database.");
        saveFailed_ = true;
    }
    // The notification follows the save and still runs under the caller's lock.
    if (services_.databaseChanged) services_.databaseChanged();
    return true;
}
