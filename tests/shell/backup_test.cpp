// Backup and restore of the proband database: the round trip, a backup write
// that fails leaves the old backup, a damaged backup restores nothing, and
// what the dialog says and stores.
#include <filesystem>
#include <functional>

#include "database_commands_fixture.h"
#include "pelam_backup.h"
#include "pelam_databasestrings.h"
#include "r_fileinputstream.h"
#include "r_pathutil.h"
#include "r_testfaultyfilesystem.h"

namespace fs = std::filesystem;

using BackupTest = DatabaseCommandsTest;

namespace {
// What the dialog says of a backup file: the outcome, then the file.
std::string aboutFile(const char* outcome, const std::string& file) {
    return outcome + std::string(pelam_strings::kBackupFileNote) + pathText(file);
}
}  // namespace

TEST_F(BackupTest, BackupFileLiesInTheChosenFolderOrTheDocuments) {
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", dir.file("docs"));
    fs::create_directory(dir.file("docs"));
    EXPECT_EQ(Pelam_Backup::filePath("/media/zaloha"), "/media/zaloha/JOV2005.DAT");
    EXPECT_EQ(Pelam_Backup::filePath("/media/zaloha/"), "/media/zaloha/JOV2005.DAT");
    EXPECT_EQ(Pelam_Backup::filePath(""), dir.file("docs") + "/JOV2005.DAT");
}

// With the folder field left empty the backup goes to the documents folder:
// the box says so, never "the folder given", and names the file, also in a
// folder with Czech letters.
TEST_F(BackupTest, WhatTheBackupSaysNamesTheFolderKindAndTheFile) {
    auto db = open("probands.dat");
    add(*db, "Anna", 2);
    const std::string czech = dir.file("z\xC3\xA1loha");  // UTF-8, as the file system has it
    fs::create_directory(czech);
    struct Case {
        const char* id;
        std::string folder;  // the field
        std::string docs;    // the documents folder
        bool written;
        const char* outcome;
        std::string file;
    };
    const Case cases[] = {
        {"folder given", czech, dir.file("docs"), true, pelam_strings::kBackupWritten, czech + "/JOV2005.DAT"},
        {"documents", "", dir.file("docs"), true, pelam_strings::kBackupWrittenToDocuments,
         dir.file("docs/JOV2005.DAT")},
        {"documents missing", "", dir.file("no-docs"), false, pelam_strings::kBackupWriteFailedInDocuments,
         dir.file("no-docs/JOV2005.DAT")},
        {"folder missing", dir.file("none"), dir.file("docs"), false, pelam_strings::kBackupWriteFailed,
         dir.file("none/JOV2005.DAT")},
    };
    fs::create_directory(dir.file("docs"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestEnv docs("PELAM_DOCUMENTS_DIR", c.docs);
        host.boxes.clear();
        Pelam_Backup dialog(*db, *settings, host);
        EXPECT_EQ(dialog.backup(c.folder), c.written);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, aboutFile(c.outcome, c.file));
        EXPECT_EQ(host.boxes[0].icon, c.written ? R_A_UiHost::Icon::Information : R_A_UiHost::Icon::Error);
        EXPECT_EQ(fs::exists(c.file), c.written);
        if (c.folder == czech) {
            EXPECT_NE(host.boxes[0].text.find("z\xE1loha/JOV2005.DAT"), std::string::npos)
                << "the path in the box's Windows-1250";
        }
    }
}

TEST_F(BackupTest, RoundTripRestoresEveryChildAndSavesInTheDatabasesOwnForm) {
    auto db = open("probands.xml", false);
    add(*db, "\x8Ailhav\xFD", 40, "\xC8" "esk\xE9 jm\xE9no");
    add(*db, "\x8E" "ofie \xC8\xED\x9Ekov\xE1", 3);
    add(*db, "Adam", 0);
    fs::create_directory(dir.file("backup"));
    Pelam_Backup dialog(*db, *settings, host);
    ASSERT_TRUE(dialog.backup(dir.file("backup")));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, aboutFile(pelam_strings::kBackupWritten, dir.file("backup/JOV2005.DAT")));
    std::string setting;
    EXPECT_TRUE(settings->getString("backup-dir", setting));
    EXPECT_EQ(setting, dir.file("backup"));
    EXPECT_EQ(R_A_SimpleDB::detectForm(dir.file("backup/JOV2005.DAT")), R_A_SimpleDB::Form::Binary);

    auto empty = open("restored.xml", false);
    Pelam_Backup second(*empty, *settings, host);
    EXPECT_EQ(second.folder(), dir.file("backup"));
    ASSERT_TRUE(second.canRestore());
    EXPECT_EQ(second.restore(second.folder()), Pelam_Backup::Restore::Done);
    EXPECT_EQ(host.boxes.back().text, aboutFile(pelam_strings::kBackupRead, dir.file("backup/JOV2005.DAT")));
    EXPECT_EQ(contents(*empty), contents(*db));
    // Saved in the database's own (XML) form.
    EXPECT_EQ(R_A_SimpleDB::detectForm(dir.file("restored.xml")), R_A_SimpleDB::Form::Xml);
    auto reread = open("restored.xml", false);
    EXPECT_EQ(contents(*reread), contents(*db));
}

TEST_F(BackupTest, FailedWriteLeavesTheOldBackup) {
    auto db = open("probands.dat");
    add(*db, "Star\xFD", 2);
    std::string path = dir.file("JOV2005.DAT");
    ASSERT_TRUE(Pelam_Backup::writeBackup(*db, path));
    std::string old = readWholeFile(path);
    add(*db, "Nov\xFD", 40);
    for (long long n : {0LL, 1LL, 7LL, static_cast<long long>(old.size()), static_cast<long long>(old.size()) + 500}) {
        SCOPED_TRACE(n);
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(n);
        EXPECT_FALSE(Pelam_Backup::writeBackup(*db, path));
        EXPECT_EQ(readWholeFile(path), old);
    }
    // The dialog says so.
    Pelam_Backup dialog(*db, *settings, host);
    {
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(10, Pelam_Backup::kFileName);
        EXPECT_FALSE(dialog.backup(dir.path()));
        EXPECT_EQ(host.boxes.back().text, aboutFile(pelam_strings::kBackupWriteFailed, path));
        EXPECT_EQ(readWholeFile(path), old);
    }
    // A folder that does not exist cannot take a backup.
    EXPECT_FALSE(dialog.backup(dir.file("missing")));
    EXPECT_EQ(host.boxes.back().text, aboutFile(pelam_strings::kBackupWriteFailed, dir.file("missing/JOV2005.DAT")));
}

// The page of a damaged database tells the doctor to restore from the
// backup: that backup must not be replaced by the part that loaded.
TEST_F(BackupTest, ADatabaseThatDidNotLoadWholeNeverReplacesTheBackup) {
    {
        auto db = open("probands.dat");
        add(*db, "Anna", 3);
        add(*db, "Bert", 3);
        ASSERT_TRUE(db->save());
        ASSERT_TRUE(Pelam_Backup::writeBackup(*db, dir.file("JOV2005.DAT")));
    }
    const std::string good = readWholeFile(dir.file("JOV2005.DAT"));
    std::string bytes = readWholeFile(dir.file("probands.dat"));
    writeWholeFile(dir.file("probands.dat"), bytes.substr(0, bytes.size() - 5));
    auto damaged = open("probands.dat");
    ASSERT_FALSE(damaged->isLoadComplete());
    ASSERT_GT(damaged->getN(), 0);
    EXPECT_FALSE(Pelam_Backup::writeBackup(*damaged, dir.file("JOV2005.DAT")));
    Pelam_Backup dialog(*damaged, *settings, host);
    EXPECT_FALSE(dialog.backup(dir.path()));
    EXPECT_EQ(host.boxes.back().text, pelam_strings::kBackupFromDamaged);
    EXPECT_EQ(readWholeFile(dir.file("JOV2005.DAT")), good);
}

TEST_F(BackupTest, DamagedOrMissingBackupRestoresNothing) {
    auto db = open("probands.dat");
    for (int i = 0; i < 5; ++i) add(*db, "D\xEDt\xEC " + std::to_string(i), 10);
    ASSERT_TRUE(Pelam_Backup::writeBackup(*db, dir.file("JOV2005.DAT")));
    std::string whole = readWholeFile(dir.file("JOV2005.DAT"));
    struct Case {
        const char* id;
        std::string bytes;  // empty: no backup file
        Pelam_Backup::Restore result;
    };
    const std::vector<Case> cases = {
        {"cut-in-the-last-record", whole.substr(0, whole.size() - 3), Pelam_Backup::Restore::Damaged},
        {"cut-after-two-records", whole.substr(0, whole.size() / 2), Pelam_Backup::Restore::Damaged},
        {"bytes-after-the-end", whole + "x", Pelam_Backup::Restore::Damaged},
        {"not-a-database", "<?xml version='1.0'?>\n<p_database/>", Pelam_Backup::Restore::Damaged},
        {"missing", "", Pelam_Backup::Restore::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir folder;
        if (!c.bytes.empty()) writeWholeFile(folder.file("JOV2005.DAT"), c.bytes);
        auto target = std::make_unique<R_A_SimpleDB>(security, kb, folder.file("db.dat"), true, nullptr);
        Pelam_Backup dialog(*target, *settings, host);
        EXPECT_EQ(dialog.restore(folder.path()), c.result);
        EXPECT_EQ(host.boxes.back().text, aboutFile(pelam_strings::kBackupReadFailed, folder.file("JOV2005.DAT")));
        EXPECT_EQ(target->getN(), 0);
        EXPECT_FALSE(fs::exists(folder.file("db.dat"))) << "the database file was written";
    }
}

TEST_F(BackupTest, RestoreOnlyIntoAnEmptyDatabase) {
    auto db = open("probands.dat");
    add(*db, "Jedin\xFD", 1);
    ASSERT_TRUE(Pelam_Backup::writeBackup(*db, dir.file("JOV2005.DAT")));
    Pelam_Backup dialog(*db, *settings, host);
    EXPECT_TRUE(dialog.canBackup());
    EXPECT_FALSE(dialog.canRestore());
    EXPECT_EQ(Pelam_Backup::readBackup(*db, dir.file("JOV2005.DAT")), Pelam_Backup::Restore::NotEmpty);
    EXPECT_EQ(db->getN(), 1);

    auto empty = open("empty.dat");
    Pelam_Backup none(*empty, *settings, host);
    EXPECT_FALSE(none.canBackup());
    EXPECT_TRUE(none.canRestore());
}

// A database that another program has open takes nothing from a backup:
// nothing could be saved, and its window would show children in no file.
TEST_F(BackupTest, ADatabaseThatCannotBeSavedTakesNothing) {
    auto db = open("probands.dat");
    add(*db, "Jedin\xFD", 1);
    ASSERT_TRUE(Pelam_Backup::writeBackup(*db, dir.file("JOV2005.DAT")));
    auto holder = open("shared.dat");
    auto second = open("shared.dat");
    ASSERT_TRUE(second->isReadOnly());
    EXPECT_EQ(Pelam_Backup::readBackup(*second, dir.file("JOV2005.DAT")), Pelam_Backup::Restore::NotSaved);
    EXPECT_EQ(second->getN(), 0);
    EXPECT_FALSE(fs::exists(dir.file("shared.dat")));
}

TEST_F(BackupTest, RestoredChildrenGetIdsThatNoEarlierLinkNames) {
    auto source = open("source.dat");
    add(*source, "Prvn\xED", 1);
    ASSERT_TRUE(Pelam_Backup::writeBackup(*source, dir.file("JOV2005.DAT")));
    auto db = open("probands.dat");
    // A child added and deleted again: a page may still link to it.
    int gone = add(*db, "Smazan\xFD", 0);
    char oldId[R_A_Security::kIdTextSize];
    db->getIdText(gone, "", oldId);
    db->removeBySelection(false);
    ASSERT_EQ(db->getN(), 0);
    ASSERT_EQ(Pelam_Backup::readBackup(*db, dir.file("JOV2005.DAT")), Pelam_Backup::Restore::Done);
    ASSERT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getIndex(oldId, ""), -1);
}

// The dialog waits without the request lock, so pages may add or delete
// children before the user presses a button: the offer made as it opened (a
// restore into an empty database, a backup of records) is checked anew, and
// a refusal is said, never passed over as success.
TEST_F(BackupTest, AButtonPressedAfterAPageChangedTheDatabaseChecksTheOfferAnew) {
    {
        auto source = open("source.dat");
        add(*source, "Anna", 3);
        add(*source, "Bert", 2);
        ASSERT_TRUE(Pelam_Backup::writeBackup(*source, dir.file("JOV2005.DAT")));
    }
    const std::string good = readWholeFile(dir.file("JOV2005.DAT"));
    auto pageAdds = [](R_A_SimpleDB& db) {
        add(db, "Nov\xFD", 1);
        ASSERT_TRUE(db.save());
    };
    struct Case {
        const char* id;
        int children;  // when the dialog opens
        std::function<void(R_A_SimpleDB&)> page;
        bool restore;  // the button: restore, else backup
        std::string said;
        std::vector<std::string> after;  // the database's children afterwards
        bool backupKept;
    };
    const std::vector<Case> cases = {
        {"restore after a page added a child",
         0,
         pageAdds,
         true,
         pelam_strings::kBackupNoLongerEmpty,
         {"Nov\xFD"},
         true},
        {"restore after a page added and deleted a child",
         0,
         [&](R_A_SimpleDB& db) {
             pageAdds(db);
             ASSERT_TRUE(db.removeRecord(0));
         },
         true,
         aboutFile(pelam_strings::kBackupRead, dir.file("JOV2005.DAT")),
         {"Anna", "Bert"},
         true},
        {"backup after a page deleted every child",
         1,
         [](R_A_SimpleDB& db) { ASSERT_TRUE(db.removeRecord(0)); },
         false,
         pelam_strings::kBackupNowEmpty,
         {},
         true},
        {"backup after a page added a child",
         1,
         pageAdds,
         false,
         aboutFile(pelam_strings::kBackupWritten, dir.file("JOV2005.DAT")),
         {"Nov\xFD", "Star\xFD"},
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("JOV2005.DAT"), good);
        auto db = open("db" + std::to_string(n++) + ".dat");
        for (int i = 0; i < c.children; ++i) add(*db, "Star\xFD", 1);
        ASSERT_TRUE(db->save());
        host.boxes.clear();
        Pelam_Backup dialog(*db, *settings, host);
        c.page(*db);  // while the user decides
        if (c.restore)
            dialog.restore(dir.path());
        else
            dialog.backup(dir.path());
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.said);
        std::vector<std::string> names;
        for (int i = 0; i < db->getN(); ++i) names.push_back(db->getText(i, 0).str());
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(readWholeFile(dir.file("JOV2005.DAT")) == good, c.backupKept);
    }
}
