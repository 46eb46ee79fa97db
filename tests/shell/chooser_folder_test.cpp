// Where the main window's file choosers open: the folder of the dialog's
// field, else the folder chosen last in this run, else the database's
// folder, else the documents folder; never the working directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "pelam_chooserfolder.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

TEST(ChooserFolder, OpensWhereTheFieldPointsElseWhereTheUserWasElseTheDatabasesFolder) {
    R_TestTempDir dir;
    for (const char* sub : {"docs", "db", "other", "kept"}) fs::create_directory(dir.file(sub));
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", dir.file("docs"));
    const std::string db = dir.file("db") + "/";
    const std::string other = dir.file("other") + "/";
    const std::string kept = dir.file("kept") + "/";

    Pelam_ChooserFolder folders(db + "j2002probands.dat");
    struct Case {
        const char* id;
        std::string chosen;  // a choice before (empty: none)
        std::string shown;   // the field
        std::string opens;
    };
    const Case cases[] = {
        {"first: the database's folder", "", "", db},
        {"a field naming a folder", "", dir.file("other"), other},
        {"a field naming a file", "", other + "x.csv", other},
        {"a field whose folder is gone", "", dir.file("gone/x.csv"), db},
        {"a file chosen (need not exist)", other + "new.csv", "", other},
        {"a folder chosen", dir.file("kept"), "", kept},
        {"the field before the last choice", "", other + "x.csv", other},
        {"a choice whose folder is gone leaves the last", dir.file("gone/y.csv"), "", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        folders.chosen(c.chosen);
        EXPECT_EQ(folders.startFolder(c.shown), c.opens);
    }

    // The folder last chosen went away, then the database's: the documents.
    fs::remove(dir.file("kept"));
    EXPECT_EQ(folders.startFolder(), db);
    fs::remove(dir.file("db"));
    EXPECT_EQ(folders.startFolder(), dir.file("docs") + "/");
}
