// The installer's decisions: the road, the proposed folders, the folder
// check with its boxes, the database default and the stored choices.
#include <gtest/gtest.h>

#include "pelam_installer.h"
#include "pelam_setupstrings.h"
#include "pelam_setupwizard.h"
#include "r_a_setupini.h"
#include "r_setupfilelist.h"
#include "scripted_ui_host.h"
#include "setup_fixture.h"

using Road = Pelam_SetupWizard::Road;
using Check = Pelam_SetupWizard::FolderCheck;
using Answer = R_A_UiHost::Answer;

// chooseRoad takes the road from the list file setup.ins in programDir and an uninstall entry in
// the common applications folder. A written list with count 0 still gives Install. The entry then
// gives AlreadyInstalled. A list with one entry gives Uninstall, even though the entry written
// before it is still present.
TEST(SetupWizard, ChoosesUninstallOnlyForAReadableListThenAlreadyInstalledByTheEntry) {
    SetupFixture f;
    R_SetupFileList empty;
    EXPECT_EQ(Pelam_SetupWizard::chooseRoad(f.places, empty), Road::Install);

    // The list written here has no entries, so the file exists but is not accepted as a list.
    ASSERT_TRUE(empty.write(f.places.programDir + "setup.ins"));  // count 0: not a list
    R_SetupFileList list0;
    EXPECT_EQ(Pelam_SetupWizard::chooseRoad(f.places, list0), Road::Install);

    // The zero-count setup.ins is still in place here, so the road comes from this entry alone.
    writeWholeFile(f.places.commonApplications + "Tarn2002_v_1_1_uninstall.desktop", "x");
    R_SetupFileList list1;
    EXPECT_EQ(Pelam_SetupWizard::chooseRoad(f.places, list1), Road::AlreadyInstalled);

    R_SetupFileList one;
    // The single entry names setup.ins itself, which is enough to make the list readable.
    one.add("", f.places.programDir + "setup.ins");
    ASSERT_TRUE(one.write(f.places.programDir + "setup.ins"));
    R_SetupFileList list2;
    EXPECT_EQ(Pelam_SetupWizard::chooseRoad(f.places, list2), Road::Uninstall);
    // chooseRoad loads the list into the object it is given, so the caller keeps the entries it
    // read.
    EXPECT_EQ(list2.getCount(), 1);
}

// For one user the folder lies under the home's .local/opt, and for all users under /opt. The last
// part comes from default-path, or Tarn_2002 without it. defaultDatabase joins the documents
// folder and database-name. It adds a slash only when one is missing, as "/home/u/Dokumenty" with
// "deti.dat" shows. Without a name it falls back to JOV2005_Probandi.xml.
TEST(SetupWizard, ProposesAFolderForOneUserOrAllAndTheDatabaseInDocuments) {
    SetupFixture f;
    R_A_SetupIni ini;
    EXPECT_EQ(Pelam_SetupWizard::proposedFolder(ini, f.places, false), f.places.home + ".local/opt/Tarn_2002");
    ini.add("default-path", "pelam2002");
    ini.add("database-name", "deti.dat");
    EXPECT_EQ(Pelam_SetupWizard::proposedFolder(ini, f.places, true), "/opt/pelam2002");
    EXPECT_EQ(Pelam_SetupWizard::defaultDatabase(ini, "/home/u/Dokumenty"), "/home/u/Dokumenty/deti.dat");
    EXPECT_EQ(Pelam_SetupWizard::defaultDatabase(R_A_SetupIni(), "/d/"), "/d/JOV2005_Probandi.xml");
}

TEST(SetupWizard, FolderCheckAsksBeforeCreatingAndOnAFolderThatTakesNoFile) {
    SetupFixture f;
    writeWholeFile(f.file("plain"), "a file, not a folder");
    // boxes lists the texts the host must show, in order. exists is whether the folder is a
    // directory once the check returns.
    struct Case {
        const char* id;
        std::string folder;
        std::vector<Answer> answers;
        Check expected;
        std::vector<const char*> boxes;
        bool exists;
    } cases[] = {
        {"too short", "/a", {}, Check::Stay, {}, true},
        {"existing", f.file("home"), {}, Check::Accept, {}, true},
        {"missing, no", f.file("new1/x"), {Answer::No}, Check::Stay, {pelam_setup::kString3}, false},
        {"missing, yes", f.file("new2/x"), {Answer::Yes}, Check::Accept, {pelam_setup::kString3}, true},
        {"cannot create, end", f.file("plain/x"), {Answer::Yes, Answer::Yes}, Check::Cancel,
         {pelam_setup::kString3, pelam_setup::kString5}, false},
        {"cannot create, stay", f.file("plain/x"), {Answer::Yes, Answer::No}, Check::Stay,
         {pelam_setup::kString3, pelam_setup::kString5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ScriptedUiHost host;
        // Each case's answers are listed in the order its boxes appear. The second answer decides
        // between Cancel and Stay after the creation fails under a plain file.
        host.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Pelam_SetupWizard::checkFolder(c.folder, host), c.expected);
        ASSERT_EQ(host.boxes.size(), c.boxes.size());
        for (size_t b = 0; b < c.boxes.size(); ++b) EXPECT_EQ(host.boxes[b].text, c.boxes[b]);
        // "/a" is two characters long and is refused before any box, so its place on disk is not
        // looked at.
        if (c.folder.size() > 2) {
            EXPECT_EQ(fs::is_directory(c.folder), c.exists);
        }
        // No case, accepted or not, may leave a test.dat file in the folder.
        EXPECT_FALSE(fs::exists(c.folder + "/test.dat"));
    }
}

// A second storeUpdateChoice overwrites update-allow rather than adding to it. installedProgram
// returns the stored exe value, or an empty string when nothing is stored.
TEST(SetupWizard, StoresTheUpdateChoiceAndReadsTheInstalledProgram) {
    SetupFixture f;
    Pelam_SetupWizard::storeUpdateChoice(*f.store, true);
    EXPECT_EQ(f.stored("update-allow"), "1");
    Pelam_SetupWizard::storeUpdateChoice(*f.store, false);
    EXPECT_EQ(f.stored("update-allow"), "0");
    EXPECT_EQ(Pelam_SetupWizard::installedProgram(*f.store), "");
    f.store->setString("exe", "/opt/pelam2002/pelam2002");
    EXPECT_EQ(Pelam_SetupWizard::installedProgram(*f.store), "/opt/pelam2002/pelam2002");
}

// Automatic updates are offered only when the program to install names its
// update server in its settings file on the medium; otherwise it would ask
// the placeholder address.
TEST(SetupWizard, OffersUpdatesOnlyWhenTheProgramsSettingsNameAnUpdateServer) {
    // One case per way the update address can be absent or present. offered is the expected result
    // of updateAddressSet.
    struct Case {
        const char* id;
        const char* target;    // "shortcut-target"
        const char* settings;  // the settings file beside it (nullptr: none)
        bool offered;
    };
    const Case cases[] = {
        {"address set", "bin/prog", "version=3\r\nhome-page-url=https://velbrana.example.cz\r\n", true},
        {"no address", "bin/prog", "version=3\r\n", false},
        {"empty address", "bin/prog", "home-page-url=\r\n", false},
        {"no settings file", "bin/prog", nullptr, false},
        {"no program named", "", "home-page-url=https://velbrana.example.cz\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh fixture per case keeps one case's settings file off the medium of the next.
        SetupFixture f;
        R_A_SetupIni ini;
        ini.add("shortcut-target", c.target);
        // The settings file is the target path with .ini appended. In the "no program named" case
        // this writes a file called ".ini", yet an empty shortcut-target still offers no updates.
        if (c.settings) f.mediumFile(std::string(c.target) + ".ini", c.settings);
        EXPECT_EQ(Pelam_SetupWizard::updateAddressSet(ini, f.places.programDir), c.offered);
    }
}
