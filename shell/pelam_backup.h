// Pelam_Backup: the backup and restore of the user's proband database, the
// logic of the backup dialog. The backup file "JOV2005.DAT" in the folder
// that the user chose (setting "backup-dir"; empty: the documents folder)
// holds the database in its binary form, whatever form the database file
// uses. A backup is written to a temporary file, read back and compared, and
// only then renamed over the old backup. A restore, possible only into an
// empty database, replaces the records only when the whole backup read; the
// database is then saved in its own form. Each outcome is a message box; one
// that wrote or read the backup file names it.
// The dialog offers a backup or a restore for the database as it is when it
// opens (its change count then); pages may change the database while the
// user decides, so a changed count has the offer checked anew: no backup of a
// database that is empty now, no restore into one that is no longer empty.
// Callers hold the request lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "r_a_registry.h"
#include "r_a_simpledb.h"
#include "r_a_uihost.h"

class Pelam_Backup {
public:
    static constexpr const char* kFileName = "JOV2005.DAT";

    enum class Restore { Done, CannotOpen, Damaged, NotEmpty, NotSaved };

    // The backup file in folder (a separator added where missing); an empty
    // folder means the documents folder.
    static std::string filePath(const std::string& folder);
    // Writes the database's binary form to path; false, any earlier file
    // left as it was, when it could not be written whole or the database
    // did not load whole.
    static bool writeBackup(const R_A_SimpleDB& database, const std::string& path);
    // Replaces the records of an empty database by the backup's and saves it.
    static Restore readBackup(R_A_SimpleDB& database, const std::string& path);

    // Takes the database's change count as the dialog opens.
    Pelam_Backup(R_A_SimpleDB& database, R_A_Registry& settings, R_A_UiHost& host);

    // The folder that the dialog shows first ("backup-dir").
    const std::string& folder() const { return folder_; }
    // A backup needs records; a restore an empty database.
    bool canBackup() const { return database_.getN() > 0; }
    bool canRestore() const { return database_.getN() == 0; }

    // "Zálohuj data": writes the backup into folder and says how it went.
    // True when written; false, the earlier backup left as it was, also when
    // pages emptied the database since the dialog opened.
    bool backup(const std::string& folder);
    // "Obnov databázi": reads the backup of folder and says how it went;
    // NotEmpty, said too, when the database has records (pages added them
    // since the dialog opened).
    Restore restore(const std::string& folder);
    // Every way out of the dialog stores the folder as "backup-dir".
    void storeFolder(const std::string& folder);

private:
    void say(std::string_view text, R_A_UiHost::Icon icon);
    // text followed by the path of folder's backup file.
    static std::string aboutFile(const char* text, const std::string& folder);
    bool changedSinceOpened() const { return database_.getChangeCount() != opened_; }

    R_A_SimpleDB& database_;
    R_A_Registry& settings_;
    R_A_UiHost& host_;
    std::string folder_;
    std::uint64_t opened_;  // the change count as the dialog opened
};
