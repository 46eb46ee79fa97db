// Pelam_TwoDatabases: the work with two databases, the logic of its dialog:
// the user's database beside a second database file, records moved, copied
// and deleted between them. A record is copied whole (its proband of any
// size); a move deletes the source records only after the target was saved
// with them, so a record is never lost. The second file may not be the
// user's own (compared as the same file on disk). The second database lives
// from construction (setting "database-copy") or the user's choice until
// finish(), which saves both and stores the second path. Nothing is deleted
// without the user's yes, and every failed save is reported. The dialog's
// lists show the databases as they were at listed(); pages may change the
// user's database while the user chooses, so a move, copy or deletion is
// done only while its change count is still the one listed (or, for a
// deletion, the one before the question), and otherwise said and refused.
// The second database is the dialog's own: no page uses it.
// Callers hold the request lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "r_a_registry.h"
#include "r_a_security.h"
#include "r_a_simpledb.h"
#include "r_a_uihost.h"
#include "r_file.h"

class R_XMLErrorReporter;

class Pelam_TwoDatabases {
public:
    // Longest list entry, in bytes.
    static constexpr size_t kEntryLength = 100;

    // The entry of a record in the dialogs' lists: its name, and its comment
    // in parentheses when it has one; at most kEntryLength bytes.
    static std::string listEntry(const R_A_Database& database, int index);
    // True when both paths name the same file (it need not exist yet).
    static bool sameFile(const std::string& a, const std::string& b);

    struct Context {
        R_A_SimpleDB& main;
        const R_A_Security& security;
        const R_File& knowledge;
        R_XMLErrorReporter* reporter;
        bool binaryByDefault;  // the form of a new file
        R_A_Registry& settings;
        R_A_UiHost& host;
    };
    // Opens the second database of "database-copy" when that file exists;
    // the databases count as listed.
    explicit Pelam_TwoDatabases(const Context& context);
    ~Pelam_TwoDatabases();

    R_A_SimpleDB& main() const { return c_.main; }
    // The second database, none while no file is chosen.
    R_A_SimpleDB* second() const { return second_.get(); }
    const std::string& secondPath() const { return secondPath_; }

    // The dialog filled its lists from the databases as they are now: the
    // indices that transfer and remove take refer to these lists.
    void listed() { listed_ = c_.main.getChangeCount(); }

    // A file chosen as the second database: the open one is saved and
    // closed, and the file is opened (a missing file gives an empty
    // database). The user's own file is refused with a message (false).
    bool chooseSecond(const std::string& path);
    // transfer and remove refuse, with a message and nothing changed, once
    // the user's database changed since listed().
    // Moves (copy false) or copies the records at these indices from one
    // database to the other; fromMain: the user's database is the source.
    // False, with a message and nothing changed, when there is no second
    // database, when the target (or, for a move, the source) cannot be saved
    // (refused before anything moves) or the target could not be saved.
    bool transfer(bool fromMain, const std::vector<int>& indices, bool copy);
    // Deletes the records at these indices from one of the databases, once
    // the user said yes to the question, and saves that database. False when
    // nothing was deleted (no answer yes; with a message: a database that
    // cannot be saved, or one that a page changed since listed() or while the
    // question was open), or when the save failed (with a message).
    bool remove(bool inMain, const std::vector<int>& indices);
    // The end of the dialog: both databases saved where they changed (a
    // failed save is reported), the second closed, and its path stored as
    // "database-copy".
    void finish();

private:
    std::unique_ptr<R_A_SimpleDB> open(const std::string& path) const;
    void notSaved(const R_A_SimpleDB& database);
    // Saves a database that has changes; false, with a message, when that
    // failed.
    bool saveReporting(R_A_SimpleDB& database);
    static void selectOnly(R_A_SimpleDB& database, const std::vector<int>& indices);

    Context c_;
    std::unique_ptr<R_A_SimpleDB> second_;
    std::string secondPath_;
    std::uint64_t listed_;  // the user's database's change count at listed()
};
