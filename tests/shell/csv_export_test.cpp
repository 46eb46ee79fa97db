// The CSV export command remembers its file in the settings before writing
// it, so that the start after a crash removes the temporary copy of patient
// data; a store that cannot remember it gets no export, and that is said;
// an export made says which file it wrote.
#include <filesystem>

#include "database_commands_fixture.h"
#include "pelam_csvexport.h"
#include "pelam_databasestrings.h"
#include "r_pathutil.h"

namespace fs = std::filesystem;

using CsvExportCommandTest = DatabaseCommandsTest;

TEST_F(CsvExportCommandTest, AFileTheSettingsCannotRecordIsNeverWrittenAndThatIsSaid) {
    auto db = open("main.dat");
    add(*db, "Anna", 2);
    add(*db, "Bert", 1);
    db->setSelected(1, true);  // a search of the pages
    const std::string folder = dir.file("export");
    fs::create_directory(folder);
    const std::string path = folder + "/d\xECti.csv";

    R_A_Registry unwritable(std::make_unique<R_FileKeyStore>(dir.path(), ""),
                            dir.file("missing/fallback.ini"));
    EXPECT_FALSE(Pelam_CsvExport::run(*db, kb, {0}, path, true, unwritable, host));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, pelam_strings::kExportNotRecorded);
    EXPECT_EQ(host.boxes[0].icon, R_A_UiHost::Icon::Error);
    EXPECT_TRUE(fs::is_empty(folder)) << "a file or a temporary copy was written";
    EXPECT_FALSE(db->isSelected(0));
    EXPECT_TRUE(db->isSelected(1));

    // A store that keeps the record gets the export, and the file written is named.
    EXPECT_TRUE(Pelam_CsvExport::run(*db, kb, {0}, path, true, *settings, host));
    EXPECT_EQ(settings->getStringDefault(Pelam_CsvExport::kFileSetting, ""), path);
    EXPECT_NE(readWholeFile(path).find("\"Anna\""), std::string::npos);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, pelam_strings::kExportWritten + pathText(path));
    EXPECT_EQ(host.boxes[1].icon, R_A_UiHost::Icon::Information);
    EXPECT_FALSE(db->isSelected(0));
    EXPECT_TRUE(db->isSelected(1));
}
