// The choice of the database file: both stored forms are recognised, other
// files and missing ones need the user's yes, and only the path is stored.
#include "database_commands_fixture.h"
#include "pelam_databasechoice.h"
#include "pelam_databasestrings.h"

// Every case starts from a stored path of "previous" and a cleared host, so the stored value
// afterwards shows whether accept wrote the path (accepted) or left the earlier value alone
// (refused).
TEST_F(DatabaseCommandsTest, DatabaseChoiceRecognisesBothFormsAndAsksForOthers) {
    auto binary = open("probands.dat", true);
    add(*binary, "Anna", 1);
    ASSERT_TRUE(binary->save());
    auto xml = open("probands.xml", false);
    add(*xml, "Anna", 1);
    ASSERT_TRUE(xml->save());
    auto emptyBinary = open("empty.dat", true);
    ASSERT_TRUE(emptyBinary->save());
    // A text file of another kind: examine is expected to call it OtherFile, so accepting it needs
    // the user's yes to the overwrite question.
    writeWholeFile(dir.file("letter.txt"), "Q is for quince\n<!DOCTYPE html>\n");
    // A zero-byte file counts as OtherFile, while empty.dat, saved by the database with no
    // records, counts as Database.
    writeWholeFile(dir.file("zero.dat"), "");
    using A = R_A_UiHost::Answer;
    struct Case {
        const char* id;
        std::string file;
        Pelam_DatabaseChoice::Kind kind;
        std::vector<A> answers;
        bool accepted;
        std::vector<std::string> texts;  // the boxes shown
    };
    const std::vector<Case> cases = {
        {"binary", "probands.dat", Pelam_DatabaseChoice::Kind::Database, {}, true, {pelam_strings::kChoiceRestart}},
        {"xml", "probands.xml", Pelam_DatabaseChoice::Kind::Database, {}, true, {pelam_strings::kChoiceRestart}},
        {"binary-empty", "empty.dat", Pelam_DatabaseChoice::Kind::Database, {}, true, {pelam_strings::kChoiceRestart}},
        {"other-yes", "letter.txt", Pelam_DatabaseChoice::Kind::OtherFile, {A::Yes}, true,
         {pelam_strings::kChoiceOverwrite, pelam_strings::kChoiceRestart}},
        {"zero-bytes-no", "zero.dat", Pelam_DatabaseChoice::Kind::OtherFile, {A::No}, false,
         {pelam_strings::kChoiceOverwrite}},
        {"missing-yes", "new.dat", Pelam_DatabaseChoice::Kind::Missing, {A::Yes}, true,
         {pelam_strings::kChoiceCreate, pelam_strings::kChoiceRestart}},
        {"missing-cancel", "new.dat", Pelam_DatabaseChoice::Kind::Missing, {A::Cancel}, false,
         {pelam_strings::kChoiceCreate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file(c.file);
        std::string before = readWholeFile(path);
        settings->setString("database", "previous");
        host.boxes.clear();
        // The host hands out these answers in order, one per question box; cases that show only
        // the restart box get none.
        host.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Pelam_DatabaseChoice::examine(path), c.kind);
        EXPECT_EQ(Pelam_DatabaseChoice::accept(path, *settings, host), c.accepted);
        std::vector<std::string> shown;
        for (const auto& box : host.boxes) shown.push_back(box.text);
        EXPECT_EQ(shown, c.texts);
        std::string stored;
        settings->getString("database", stored);
        EXPECT_EQ(stored, c.accepted ? path : "previous");
        // Neither examining nor accepting writes the chosen file, whatever the answer; only the
        // settings change.
        EXPECT_EQ(readWholeFile(path), before) << "the file was touched";
    }
}

// The user is told to restart only when the choice was stored; a settings
// file that cannot be written says so instead.
TEST_F(DatabaseCommandsTest, DatabaseChoiceThatCannotBeStoredIsReported) {
    // The key store has an empty key and the fallback file lies in a missing folder, so accept
    // cannot store the path.
    R_A_Registry unwritable(std::make_unique<R_FileKeyStore>(dir.path(), ""), dir.file("missing/fallback.ini"));
    auto db = open("probands.dat", true);
    ASSERT_TRUE(db->save());
    EXPECT_FALSE(Pelam_DatabaseChoice::accept(dir.file("probands.dat"), unwritable, host));
    // Only the not-stored box shows: no restart box follows a choice that was not kept.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, pelam_strings::kChoiceNotStored);
}
