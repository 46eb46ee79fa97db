// The work with two databases: moves and copies both ways, a large child
// moved whole, the user's own file refused as the second one, a move whose
// target cannot be saved changes nothing, and lists that a page changed
// meanwhile move and delete nothing. The dialog fills its lists anew after
// each action (listed()), and so do the tests.
#include <filesystem>
#include <functional>

#include "database_commands_fixture.h"
#include "pelam_databasestrings.h"
#include "pelam_twodatabases.h"
#include "r_testfaultyfilesystem.h"

namespace fs = std::filesystem;

namespace {

class TwoDatabasesTest : public DatabaseCommandsTest {
protected:
    void SetUp() override {
        DatabaseCommandsTest::SetUp();
        main = open("main.dat");
        add(*main, "Anna", 2, "sestra");
        add(*main, "\x8Atefan", 5);
        add(*main, "Zuzana", 1);
        ASSERT_TRUE(main->save());
    }

    std::unique_ptr<Pelam_TwoDatabases> dialog() {
        return std::make_unique<Pelam_TwoDatabases>(
            Pelam_TwoDatabases::Context{*main, security, kb, nullptr, true, *settings, host});
    }

    static std::vector<std::string> names(R_A_SimpleDB& db) {
        std::vector<std::string> all;
        for (int i = 0; i < db.getN(); ++i) all.push_back(db.getText(i, 0).str());
        return all;
    }

    std::vector<std::string> namesOnDisk(const std::string& file) {
        R_A_SimpleDB db(security, kb, dir.file(file), true, nullptr);
        return names(db);
    }

    std::unique_ptr<R_A_SimpleDB> main;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(TwoDatabasesTest, MovesAndCopiesBothWays) {
    auto d = dialog();
    EXPECT_EQ(d->second(), nullptr);
    ASSERT_TRUE(d->chooseSecond(dir.file("second.dat")));
    R_A_SimpleDB& second = *d->second();

    // Copy Anna and Štefan: both stay in the main database.
    ASSERT_TRUE(d->transfer(true, {0, 1}, true));
    d->listed();
    EXPECT_EQ(names(*main), (Names{"Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_EQ(names(second), (Names{"Anna", "\x8Atefan"}));
    EXPECT_EQ(contents(second), contents(*main).substr(0, contents(second).size()));
    EXPECT_EQ(namesOnDisk("second.dat"), (Names{"Anna", "\x8Atefan"}));

    // Move Zuzana over: gone from the main database, in both files.
    ASSERT_TRUE(d->transfer(true, {2}, false));
    d->listed();
    EXPECT_EQ(names(*main), (Names{"Anna", "\x8Atefan"}));
    EXPECT_EQ(names(second), (Names{"Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_EQ(namesOnDisk("second.dat"), (Names{"Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_EQ(namesOnDisk("main.dat"), (Names{"Anna", "\x8Atefan"}));

    // And back again: a second record of an existing name is added.
    ASSERT_TRUE(d->transfer(false, {0, 2}, false));
    d->listed();
    EXPECT_EQ(names(*main), (Names{"Anna", "Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_EQ(names(second), (Names{"\x8Atefan"}));

    host.answers = {R_A_UiHost::Answer::Yes};
    EXPECT_TRUE(d->remove(false, {0}));
    EXPECT_EQ(second.getN(), 0);
    EXPECT_EQ(namesOnDisk("second.dat"), Names{});
    host.boxes.clear();
    d->finish();
    std::string stored;
    EXPECT_TRUE(settings->getString("database-copy", stored));
    EXPECT_EQ(stored, dir.file("second.dat"));
    EXPECT_EQ(namesOnDisk("second.dat"), Names{});
    EXPECT_EQ(namesOnDisk("main.dat"), (Names{"Anna", "Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(TwoDatabasesTest, LargeChildMovesWhole) {
    int big = add(*main, "Velk\xFD", 1500);
    std::string bytes(1 << 20, '\0');
    size_t size = 0;
    ASSERT_TRUE(main->getProband(big)->writeBinaryBuffer(bytes.data(), size, bytes.size()));
    ASSERT_GT(size, 32000u);
    auto whole = open("whole.dat");
    add(*whole, "Velk\xFD", 1500);
    auto d = dialog();
    ASSERT_TRUE(d->chooseSecond(dir.file("second.dat")));
    ASSERT_TRUE(d->transfer(true, {big}, false));
    EXPECT_EQ(contents(*d->second()), contents(*whole));
    EXPECT_EQ(main->findByName("Velk\xFD"), -1);
}

TEST_F(TwoDatabasesTest, TheUsersOwnFileIsRefused) {
    fs::create_symlink(dir.file("main.dat"), dir.file("link.dat"));
    for (const std::string& path : {dir.file("main.dat"), dir.file("link.dat"), dir.path() + "/./main.dat"}) {
        SCOPED_TRACE(path);
        auto d = dialog();
        EXPECT_FALSE(d->chooseSecond(path));
        EXPECT_EQ(d->second(), nullptr);
        EXPECT_EQ(host.boxes.back().text, pelam_strings::kTwoSameFile);
        EXPECT_FALSE(d->transfer(true, {0}, false));
        EXPECT_EQ(main->getN(), 3);
    }
    // Nor does the setting open it.
    settings->setString("database-copy", dir.file("link.dat"));
    EXPECT_EQ(dialog()->second(), nullptr);
}

TEST_F(TwoDatabasesTest, MoveIntoADatabaseThatCannotBeSavedChangesNothing) {
    // A damaged file never gets saved over, so nothing can be moved into it.
    {
        auto damaged = open("damaged.dat");
        add(*damaged, "Posledn\xED", 3);
        ASSERT_TRUE(damaged->save());
    }
    std::string bytes = readWholeFile(dir.file("damaged.dat"));
    writeWholeFile(dir.file("damaged.dat"), bytes.substr(0, bytes.size() - 3));
    auto d = dialog();
    ASSERT_TRUE(d->chooseSecond(dir.file("damaged.dat")));
    ASSERT_FALSE(d->second()->isLoadComplete());
    int before = d->second()->getN();
    EXPECT_FALSE(d->transfer(true, {0, 1}, false));
    EXPECT_EQ(host.boxes.back().text.rfind(pelam_strings::kTwoNotSaved, 0), 0u);
    EXPECT_EQ(names(*main), (Names{"Anna", "\x8Atefan", "Zuzana"}));
    EXPECT_EQ(d->second()->getN(), before);
    EXPECT_EQ(namesOnDisk("main.dat"), (Names{"Anna", "\x8Atefan", "Zuzana"}));
}

TEST_F(TwoDatabasesTest, SecondDatabaseOfTheSettingOpensOnlyWhenItsFileExists) {
    settings->setString("database-copy", dir.file("gone.dat"));
    EXPECT_EQ(dialog()->second(), nullptr);
    auto other = open("other.xml", false);
    add(*other, "Xaver", 1);
    ASSERT_TRUE(other->save());
    settings->setString("database-copy", dir.file("other.xml"));
    auto d = dialog();
    ASSERT_NE(d->second(), nullptr);
    // Read in the form it holds, whatever the usual form.
    EXPECT_EQ(names(*d->second()), Names{"Xaver"});
    EXPECT_FALSE(d->second()->isBinary());
}

// Deleting asks first (the default answer is no) and is saved at once; a
// database that cannot be saved deletes nothing, and a failed save is said.
TEST_F(TwoDatabasesTest, DeletingAsksFirstAndAFailedSaveIsReported) {
    auto d = dialog();
    EXPECT_FALSE(d->remove(true, {0}));  // no answer: the default, no
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].buttons, R_A_UiHost::Buttons::YesNo);
    EXPECT_EQ(host.boxes[0].text.rfind(pelam_strings::kTwoDeleteQuestion, 0), 0u);
    EXPECT_EQ(names(*main), (Names{"Anna", "\x8Atefan", "Zuzana"}));

    host.answers = {R_A_UiHost::Answer::No};
    EXPECT_FALSE(d->remove(true, {1, 2}));
    EXPECT_EQ(main->getN(), 3);

    host.answers = {R_A_UiHost::Answer::Yes};
    {
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(0, "main.dat");
        EXPECT_FALSE(d->remove(true, {2}));
        EXPECT_EQ(host.boxes.back().text, std::string(pelam_strings::kTwoNotSaved) + dir.file("main.dat"));
        EXPECT_EQ(namesOnDisk("main.dat"), (Names{"Anna", "\x8Atefan", "Zuzana"}));
        size_t boxes = host.boxes.size();
        d->finish();  // the unsaved deletion is tried again and said again
        EXPECT_EQ(host.boxes.size(), boxes + 1);
    }
    d->listed();

    host.answers = {R_A_UiHost::Answer::Yes};
    EXPECT_TRUE(d->remove(true, {0}));
    EXPECT_EQ(namesOnDisk("main.dat"), Names{"\x8Atefan"});
}

// Pages may change the database while the question is open; then nothing is
// deleted, so that no child goes but the one asked about, and that is said.
TEST_F(TwoDatabasesTest, RecordsThatAPageChangedWhileTheQuestionWasOpenAreNotDeleted) {
    auto d = dialog();
    struct Case {
        const char* id;
        std::function<void()> page;
        Names after;
    };
    const std::vector<Case> cases = {
        // The new child sorts in where the one asked about was.
        {"a child added", [&] { add(*main, "Nov\xFD", 1); }, {"Anna", "Nov\xFD", "\x8Atefan", "Zuzana"}},
        {"a child renamed",
         [&] {
             int child = 1;
             main->setText(child, 0, "Jin\xFD");
         },
         {"Anna", "Jin\xFD", "\x8Atefan", "Zuzana"}},
        {"a visit of a child changed",
         [&] {
             main->getProband(1)->setDOB("2.2.2002");
             ASSERT_TRUE(main->save());
         },
         {"Anna", "Jin\xFD", "\x8Atefan", "Zuzana"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.boxes.clear();
        host.answers = {R_A_UiHost::Answer::Yes};
        host.onBox = [&] {
            if (host.boxes.size() == 1) c.page();
        };
        EXPECT_FALSE(d->remove(true, {1}));
        EXPECT_EQ(names(*main), c.after);
        ASSERT_EQ(host.boxes.size(), 2u);
        EXPECT_EQ(host.boxes[1].text, pelam_strings::kDatabaseChangedMeanwhile);
        d->listed();
    }

    // A search of the start page marks every child meanwhile: no change, and
    // only the one asked about goes.
    host.answers = {R_A_UiHost::Answer::Yes};
    host.onBox = [&] {
        for (int i = 0; i < main->getN(); ++i) main->setSelected(i, true);
    };
    EXPECT_TRUE(d->remove(true, {1}));
    EXPECT_EQ(names(*main), (Names{"Anna", "\x8Atefan", "Zuzana"}));
    host.onBox = nullptr;
}

// The dialog's lists wait without the request lock; a page that changed the
// user's database since they were filled makes their positions name other
// children: nothing is moved, copied or deleted, and that is said.
TEST_F(TwoDatabasesTest, ListsThatAPageChangedSinceTheyWereFilledMoveAndDeleteNothing) {
    auto d = dialog();
    ASSERT_TRUE(d->chooseSecond(dir.file("second.dat")));
    ASSERT_TRUE(d->transfer(true, {0}, true));  // Anna in the second database too
    d->listed();
    // A child that sorts in before Štefan: position 1 names it now.
    add(*main, "Nov\xFD", 1);
    ASSERT_TRUE(main->save());
    const Names before{"Anna", "Nov\xFD", "\x8Atefan", "Zuzana"};
    struct Case {
        const char* id;
        std::function<bool()> press;
    };
    const std::vector<Case> cases = {
        {"-->", [&] { return d->transfer(true, {1}, false); }},
        {"+ -->", [&] { return d->transfer(true, {1}, true); }},
        {"<--", [&] { return d->transfer(false, {0}, false); }},
        {"delete in the main list", [&] { return d->remove(true, {1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.boxes.clear();
        host.answers = {R_A_UiHost::Answer::Yes};
        EXPECT_FALSE(c.press());
        ASSERT_EQ(host.boxes.size(), 1u) << "asked before refusing";
        EXPECT_EQ(host.boxes[0].text, pelam_strings::kDatabaseChangedMeanwhile);
        EXPECT_EQ(names(*main), before);
        EXPECT_EQ(names(*d->second()), Names{"Anna"});
        EXPECT_EQ(namesOnDisk("main.dat"), before);
    }
    // Shown anew, the lists act again.
    d->listed();
    ASSERT_TRUE(d->transfer(true, {1}, false));
    EXPECT_EQ(names(*d->second()), (Names{"Anna", "Nov\xFD"}));
}

// A database that another program has open deletes nothing.
TEST_F(TwoDatabasesTest, ADatabaseOpenElsewhereDeletesNothing) {
    R_A_SimpleDB elsewhere(security, kb, dir.file("main.dat"), true, nullptr);
    ASSERT_TRUE(elsewhere.isReadOnly());
    Pelam_TwoDatabases other(Pelam_TwoDatabases::Context{elsewhere, security, kb, nullptr, true, *settings, host});
    host.answers = {R_A_UiHost::Answer::Yes};
    EXPECT_FALSE(other.remove(true, {0}));
    EXPECT_EQ(elsewhere.getN(), 3);
    EXPECT_EQ(host.boxes.back().text, std::string(pelam_strings::kTwoNotSaved) + dir.file("main.dat"));
}

// Records moved out of a database that cannot be saved would stay in its
// file and come back at the next start, beside their copies in the other
// file: a move out of it is refused before anything moves, either way, and
// said; a copy out of it still works.
TEST_F(TwoDatabasesTest, MovingOutOfADatabaseThatCannotBeSavedIsRefusedBeforeAnythingMoves) {
    auto other = open("second.dat");
    add(*other, "Xaver", 1);
    ASSERT_TRUE(other->save());
    other.reset();
    for (bool fromMain : {true, false}) {
        SCOPED_TRACE(fromMain ? "out of the user's database" : "out of the second database");
        std::string source = dir.file(fromMain ? "main.dat" : "second.dat");
        std::string target = dir.file(fromMain ? "second.dat" : "main.dat");
        // Another program holds the source's file: the fixture's database
        // holds the user's file, a holder here the second one.
        std::unique_ptr<R_A_SimpleDB> elsewhere, holder;
        if (fromMain)
            elsewhere = open("main.dat");
        else
            holder = open("second.dat");
        R_A_SimpleDB* mainDb = fromMain ? elsewhere.get() : main.get();
        Pelam_TwoDatabases d(
            Pelam_TwoDatabases::Context{*mainDb, security, kb, nullptr, true, *settings, host});
        ASSERT_TRUE(d.chooseSecond(dir.file("second.dat")));
        R_A_SimpleDB& from = fromMain ? *mainDb : *d.second();
        R_A_SimpleDB& to = fromMain ? *d.second() : *mainDb;
        ASSERT_TRUE(from.isReadOnly());
        const Names fromNames = names(from), toNames = names(to);
        const std::string toBytes = readWholeFile(target);

        EXPECT_FALSE(d.transfer(fromMain, {0}, false));
        EXPECT_EQ(host.boxes.back().text, std::string(pelam_strings::kTwoNotSaved) + source);
        EXPECT_EQ(names(from), fromNames);
        EXPECT_EQ(names(to), toNames);
        EXPECT_EQ(readWholeFile(target), toBytes);

        ASSERT_TRUE(d.transfer(fromMain, {0}, true));
        EXPECT_EQ(names(from), fromNames);
        EXPECT_EQ(namesOnDisk(fromMain ? "second.dat" : "main.dat").size(), toNames.size() + 1);
    }
}
