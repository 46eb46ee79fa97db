// The choice of the proband database file (see pelam_databasechoice.h).
#include "pelam_databasechoice.h"

#include <filesystem>
#include <system_error>

#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"
#include "pelam_strings.h"
#include "r_a_simpledb.h"

// A file in either database form counts as Database. exists reports its error through ec instead
// of throwing, and then returns false, so a path that cannot be examined counts as Missing.
Pelam_DatabaseChoice::Kind Pelam_DatabaseChoice::examine(const std::string& path) {
    if (R_A_SimpleDB::detectForm(path) != R_A_SimpleDB::Form::None) return Kind::Database;
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? Kind::OtherFile : Kind::Missing;
}

bool Pelam_DatabaseChoice::accept(const std::string& path, R_A_Registry& settings, R_A_UiHost& host) {
    Kind kind = examine(path);
    if (kind != Kind::Database) {
        const char* question = kind == Kind::OtherFile ? pelam_strings::kChoiceOverwrite : pelam_strings::kChoiceCreate;
        // Of the three buttons only Yes goes on; No and Cancel both return false, and the dialog
        // stays open.
        if (host.messageBox(question, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::YesNoCancel,
                            R_A_UiHost::Icon::Question, R_A_UiHost::Answer::Yes) != R_A_UiHost::Answer::Yes)
            return false;
    }
    // The restart finds the new file only when the setting was written.
    if (!settings.setString("database", path)) {
        ShowError(host, pelam_strings::kChoiceNotStored);
        return false;
    }
    // The chosen file itself is never opened or written here. True comes only after the setting
    // was stored.
    host.messageBox(pelam_strings::kChoiceRestart, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                    R_A_UiHost::Icon::Information, R_A_UiHost::Answer::Ok);
    return true;
}
