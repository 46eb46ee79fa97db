// The work with two databases (see pelam_twodatabases.h).
#include "pelam_twodatabases.h"

#include <filesystem>
#include <system_error>

#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"
#include "pelam_strings.h"
#include "r_pathutil.h"
#include "r_proband.h"

namespace fs = std::filesystem;

std::string Pelam_TwoDatabases::listEntry(const R_A_Database& database, int index) {
    std::string entry = database.getText(index, R_A_Database::kNameText).str();
    const std::string& comment = database.getText(index, R_A_Database::kCommentText).str();
    if (!comment.empty()) entry += " (" + comment + ")";
    if (entry.size() > kEntryLength) entry.resize(kEntryLength);
    return entry;
}

bool Pelam_TwoDatabases::sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return a == b;
    fs::path cb = fs::weakly_canonical(b, ec);
    if (ec) return a == b;
    return ca == cb;
}

Pelam_TwoDatabases::Pelam_TwoDatabases(const Context& context)
    : c_(context), listed_(context.main.getChangeCount()) {
    std::string path;
    if (c_.settings.getString("database-copy", path) && fileExists(path) && !sameFile(path, c_.main.getFileName())) {
        secondPath_ = path;
        second_ = open(path);
    }
}

Pelam_TwoDatabases::~Pelam_TwoDatabases() = default;

std::unique_ptr<R_A_SimpleDB> Pelam_TwoDatabases::open(const std::string& path) const {
    // A file is read in the form it holds; a new one gets the usual form.
    R_A_SimpleDB::Form form = R_A_SimpleDB::detectForm(path);
    bool binary = form == R_A_SimpleDB::Form::None ? c_.binaryByDefault : form == R_A_SimpleDB::Form::Binary;
    return std::make_unique<R_A_SimpleDB>(c_.security, c_.knowledge, path, binary, c_.reporter);
}

bool Pelam_TwoDatabases::chooseSecond(const std::string& path) {
    if (sameFile(path, c_.main.getFileName())) {
        c_.host.messageBox(pelam_strings::kTwoSameFile, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                           R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
        return false;
    }
    if (second_) saveReporting(*second_);
    second_.reset();
    secondPath_ = path;
    second_ = open(path);
    return true;
}

void Pelam_TwoDatabases::notSaved(const R_A_SimpleDB& database) {
    ShowError(c_.host, std::string(pelam_strings::kTwoNotSaved) + pathText(database.getFileName()));
}

void Pelam_TwoDatabases::selectOnly(R_A_SimpleDB& database, const std::vector<int>& indices) {
    for (int i = 0; i < database.getN(); ++i) database.setSelected(i, false);
    for (int i : indices)
        if (i >= 0 && i < database.getN()) database.setSelected(i, true);
}

bool Pelam_TwoDatabases::transfer(bool fromMain, const std::vector<int>& indices, bool copy) {
    if (!second_ || !StillAsListed(c_.main, listed_, c_.host)) return false;
    R_A_SimpleDB& source = fromMain ? c_.main : *second_;
    R_A_SimpleDB& target = fromMain ? *second_ : c_.main;
    // Records moved out of a database that cannot be saved would stay in its
    // file as well: say so before anything moves. A target that cannot be
    // saved takes nothing either.
    for (R_A_SimpleDB* database : {&target, copy ? nullptr : &source})
        if (database && !database->checkWritable()) {
            notSaved(*database);
            return false;
        }
    selectOnly(source, indices);
    selectOnly(target, {});
    // The new target records stay selected until the target is saved, so
    // that they can be taken out again when it is not.
    bool allAdded = true;
    for (int i = 0; i < source.getN(); ++i) {
        if (!source.isSelected(i)) continue;
        int at = target.addRecord(0);
        if (at < 0) {
            allAdded = false;  // a move must not delete what was not copied
            break;
        }
        target.setText(at, R_A_Database::kNameText, source.getText(i, R_A_Database::kNameText).c_str());
        target.setText(at, R_A_Database::kCommentText, source.getText(i, R_A_Database::kCommentText).c_str());
        target.getProband(at)->assign(*source.getProband(i));
        target.setSelected(at, true);
    }
    bool saved = allAdded && target.save();
    if (!saved) {
        target.removeBySelection(true);
        selectOnly(source, {});
        notSaved(target);
        return false;
    }
    selectOnly(target, {});
    bool sourceSaved = true;
    if (!copy) {
        source.removeBySelection(true);
        // The records are safe in the target; a source that cannot be saved
        // keeps them in its file as well.
        sourceSaved = source.save();
    }
    selectOnly(source, {});
    // Said once the databases are as they stay: pages may load meanwhile.
    if (!sourceSaved) notSaved(source);
    return true;
}

bool Pelam_TwoDatabases::remove(bool inMain, const std::vector<int>& indices) {
    R_A_SimpleDB* database = inMain ? &c_.main : second_.get();
    if (!database || !StillAsListed(c_.main, listed_, c_.host)) return false;
    // The records asked about.
    selectOnly(*database, indices);
    std::vector<int> chosen;
    for (int i = 0; i < database->getN(); ++i)
        if (database->isSelected(i)) chosen.push_back(i);
    selectOnly(*database, {});
    if (chosen.empty()) return false;
    // A deletion that could not be saved would come back at the next start:
    // say so before anything is deleted.
    if (!database->checkWritable()) {
        notSaved(*database);
        return false;
    }
    const std::uint64_t asked = database->getChangeCount();
    std::string question = std::string(pelam_strings::kTwoDeleteQuestion) + std::to_string(chosen.size());
    if (c_.host.messageBox(question, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::YesNo,
                           R_A_UiHost::Icon::Question, R_A_UiHost::Answer::No) != R_A_UiHost::Answer::Yes)
        return false;
    // Pages may change the database while the question is open (the request
    // lock is let go while the user decides): then the positions asked about
    // may name other children, and nothing is deleted.
    if (!StillAsListed(*database, asked, c_.host)) return false;
    selectOnly(*database, chosen);
    database->removeBySelection(true);
    return saveReporting(*database);
}

bool Pelam_TwoDatabases::saveReporting(R_A_SimpleDB& database) {
    if (!database.isChanged()) return true;
    if (database.save()) return true;
    notSaved(database);
    return false;
}

void Pelam_TwoDatabases::finish() {
    if (second_) saveReporting(*second_);
    second_.reset();
    saveReporting(c_.main);
    if (secondPath_.size() > 2) c_.settings.setString("database-copy", secondPath_);
}
