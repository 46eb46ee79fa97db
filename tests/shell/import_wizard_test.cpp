// The import wizard's logic without a window: the whole road with a
// conversion tool run as a program, the checks of the predecessor's files, a
// tool that fails, the road without a tool, the confirmation of candidates
// (also while a page changes the database), an export without candidates,
// and the record comment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pelam_importwizard.h"
#include "pelam_log.h"
#include "pelam_security.h"
#include "pelam_strings.h"
#include "r_a_czconvert.h"
#include "r_a_errorreporter.h"
#include "r_a_simpledb.h"
#include "r_a_uihost.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_testtemp.h"
#include "r_testfaultyfilesystem.h"
#include "r_textutil.h"
#include "r_testdata.h"
#include "r_utf8.h"

namespace {

using Wizard = Pelam_ImportWizard;

// Records every box; answers with the default.
class RecordingHost : public R_A_UiHost {
public:
    Answer messageBox(std::string_view text, std::string_view, Buttons, Icon icon, Answer def) override {
        texts.emplace_back(text);
        icons.push_back(icon);
        return def;
    }
    void showLogBox(std::string_view, std::string_view) override {}
    std::vector<std::string> texts;
    std::vector<Icon> icons;
};

// The dialogs as a script: each step's answer is set by the test.
class ScriptedView : public Wizard::View {
public:
    bool findProgram(Wizard& wizard) override {
        shownProgramPath = wizard.programPath();
        ++findCalls;
        if (!programPath.empty()) wizard.setProgramPath(programPath);
        return !programPath.empty();
    }
    bool runConversion(Wizard& wizard) override {
        shownDir = wizard.predecessorDir();
        return wizard.convert(*this);  // the run button, then "Další >>>"
    }
    bool chooseExportFile(const std::string& folder, std::string& path) override {
        chooserFolders.push_back(folder);
        path = exportChoice;
        return !exportChoice.empty();
    }
    bool chooseProbands(Wizard& wizard) override {
        for (int i = 0; i < wizard.candidateCount(); ++i) names.push_back(wizard.candidateName(i).str());
        return wizard.selectCandidates(selection);
    }
    bool chooseOptions(Wizard::Options& chosen) override {
        defaults = chosen;
        chosen = options;
        return true;
    }
    Wizard::Decision confirm(const Wizard::Candidate& candidate) override {
        shown.push_back(candidate);
        if (whileShown) whileShown();
        if (decisions.empty()) return Wizard::Decision::Add;
        Wizard::Decision d = decisions.front();
        decisions.erase(decisions.begin());
        return d;
    }

    std::string programPath, exportChoice;
    std::vector<int> selection;
    Wizard::Options options;
    std::vector<Wizard::Decision> decisions;
    // Runs while a candidate is shown (a page served meanwhile).
    std::function<void()> whileShown;
    // What the wizard showed.
    int findCalls = 0;
    std::string shownProgramPath, shownDir;
    std::vector<std::string> chooserFolders, names;
    Wizard::Options defaults;
    std::vector<Wizard::Candidate> shown;
};

// Windows-1250 names of the export fixture.
const char* const kNovak = "Nov\xE1k Jan";
const char* const kRuzena = "R\xF9\x9E" "ena \x8A\x9D" "astn\xE1";
const char* const kDurcik = "\xCF" "ur\xE8\xEDk \xBC" "ubom\xEDr";

std::string candidate(const std::string& name, const std::string& sexAndBirth, const std::string& extra = "") {
    return "<import_proband><name>" + name + "</name>" + extra + "<proband><info " + sexAndBirth +
           "/><data><record date=\"1.2.2003\"><val var=\"HEIGHT\">88.5</val></record></data></proband>"
           "</import_proband>\n";
}

// The export file: three candidates, the texts in the encoding that the
// declaration's value names, turned into it from Windows-1250 by encode.
std::string exportFile(const std::string& encoding, const std::function<std::string(std::string)>& encode) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<import_list><import_info>Tarn 2</import_info>\n" +
           candidate(encode(kNovak), "sex=\"male\" dob=\"5.6.2001\"",
                     "<address>Brno</address><diagnosis>" + encode("ekz\xE9m") + "</diagnosis><comment>" +
                         encode("pozn\xE1mka") + "</comment>") +
           candidate(encode(kRuzena), "sex=\"female\"") +
           candidate(encode(kDurcik), "sex=\"male\" dob=\"1.1.1999\"") + "</import_list>\n";
}

// The same in the DOS code page enc, declared as the predecessor's tool
// declares it.
std::string exportFile(int enc) {
    R_A_CZConvert toDos(R_A_CZConvert::_enc_Windows, enc);
    return exportFile("cp852", [&](std::string text) {
        toDos.convert(text.data());
        return text;
    });
}

class ImportWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter errors;
        ASSERT_TRUE(kb.LoadXML(testDataPath("knowledge/minimal.xml"), &errors))
            << errors.getText();
        db.reset();
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("probands.dat"), true, &reporter);
        // The predecessor's installation, in a folder with a blank in its name.
        tarn = dir.file("Tarn 2") + "/";
        std::filesystem::create_directories(tarn);
        for (const char* name : Wizard::kDatabaseFiles) write(tarn + name, "db");
        write(tarn + "T2.EXE", "exe");
        fixture = dir.file("fixture.xml");
        write(fixture, exportFile(R_A_CZConvert::_enc_CP852));
        view.programPath = tarn + "T2.EXE";
        view.selection = {0, 1, 2};
        view.options.confirmEvery = false;
    }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // A conversion tool: a script that runs body with $1 the program's path.
    std::string tool(const std::string& body) {
        std::string path = dir.file("convert tool.sh");
        write(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string copyingTool() { return tool("cp '" + fixture + "' \"$(dirname \"$1\")/EXPORT.XML\""); }

    Wizard::Services services(const std::string& toolPath) {
        return Wizard::Services{*db, kb, &reporter, host, log, toolPath,
                                [this](const std::function<void()>& work) {
                                    std::lock_guard<std::mutex> guard(requestLock);
                                    locked = true;
                                    work();
                                    locked = false;
                                },
                                [this] {
                                    EXPECT_TRUE(locked) << "the advisor's order advanced outside the lock";
                                    ++changes;
                                }};
    }

    R_TestTempDir dir;
    R_File kb;
    Pelam_Security security{42};
    R_A_ErrorReporter reporter;
    std::unique_ptr<R_A_SimpleDB> db;
    RecordingHost host;
    Pelam_Log log;
    std::mutex requestLock;
    bool locked = false;
    int changes = 0;
    std::string tarn, fixture;
    ScriptedView view;
};

}  // namespace

TEST_F(ImportWizardTest, ImportsTheChosenCandidatesFromTheToolsExport) {
    int existing = db->addRecord(1);
    db->setText(existing, 0, kNovak);
    view.selection = {0, 2};
    view.options.confirmSuspected = true;
    Wizard wizard(services(copyingTool()));
    EXPECT_EQ(wizard.run(view), 2);

    EXPECT_TRUE(host.texts.empty()) << host.texts.front();
    EXPECT_EQ(view.shownProgramPath, "");  // the default path does not exist here
    EXPECT_EQ(view.shownDir, tarn);
    EXPECT_EQ(wizard.exportPath(), tarn + "EXPORT.XML");
    // The names converted from CP852.
    EXPECT_EQ(view.names, (std::vector<std::string>{kNovak, kRuzena, kDurcik}));
    EXPECT_TRUE(view.defaults.confirmEvery);
    EXPECT_FALSE(view.defaults.confirmSuspected);
    EXPECT_TRUE(view.defaults.addressToComment && view.defaults.diagnosisToComment);
    // Only the candidate whose name is in the database already was shown.
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].name, kNovak);
    EXPECT_TRUE(view.shown[0].similar);
    EXPECT_EQ(view.shown[0].sex, pelam_strings::kBoy);
    EXPECT_EQ(view.shown[0].birth, "5.6.2001");
    EXPECT_EQ(view.shown[0].address, "Brno");
    EXPECT_EQ(view.shown[0].diagnosis, "ekz\xE9m");
    EXPECT_EQ(changes, 2);

    // A new record beside the existing one, saved to the file.
    R_A_SimpleDB saved(security, kb, dir.file("probands.dat"), true, &reporter);
    ASSERT_EQ(saved.getN(), 3);
    int durcik = saved.findByName(kDurcik);
    ASSERT_GE(durcik, 0);
    EXPECT_EQ(saved.getProband(durcik)->getDOB().format(), "1.1.1999");
    EXPECT_EQ(saved.getProband(durcik)->getRecordCount(), 1);
    int novakWithComment = -1;
    for (int i = 0; i < saved.getN(); ++i)
        if (saved.getText(i, 0).str() == kNovak && !saved.getText(i, 1).empty()) novakWithComment = i;
    ASSERT_GE(novakWithComment, 0);
    EXPECT_EQ(saved.getText(novakWithComment, 1).str(), "pozn\xE1mka; Brno; ekz\xE9m");
    EXPECT_EQ(saved.getProband(novakWithComment)->getSex(), 0);
    EXPECT_EQ(saved.findByName(kRuzena), -1);
}

TEST_F(ImportWizardTest, MissingPredecessorFilesOrToolEndTheWizard) {
    struct Case {
        const char* id;
        const char* missing;  // a database file removed, or nullptr
        bool toolMissing;
        std::vector<std::string> messages;
    } cases[] = {
        {"only-data-px-missing", "DATA.PX", false, {pelam_strings::kTarn2DatabaseMissing}},
        {"tool-missing", nullptr, true, {pelam_strings::kTarn2ToolMissing}},
        {"both", "CHILDREN.DB", true, {pelam_strings::kTarn2DatabaseMissing, pelam_strings::kTarn2ToolMissing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.texts.clear();
        if (c.missing) std::filesystem::rename(tarn + c.missing, tarn + "moved");
        ScriptedView steps = view;
        Wizard wizard(services(c.toolMissing ? dir.file("no such tool") : copyingTool()));
        EXPECT_EQ(wizard.run(steps), 0);
        EXPECT_EQ(host.texts, c.messages);
        EXPECT_TRUE(steps.shownDir.empty());  // the conversion dialog never opened
        if (c.missing) std::filesystem::rename(tarn + "moved", tarn + c.missing);
    }
    // The predecessor's files in lower case, and a tool found in PATH by name.
    for (const char* name : Wizard::kDatabaseFiles) {
        std::string lower = name;
        for (char& ch : lower) ch = r_text::toLowerAscii(ch);
        std::filesystem::rename(tarn + name, tarn + lower);
    }
    host.texts.clear();
    Wizard wizard(services("sh"));
    wizard.setProgramPath(tarn + "T2.EXE");
    EXPECT_TRUE(wizard.checkInstallation());
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(ImportWizardTest, AFailingToolLetsTheUserChooseAnExportFile) {
    Wizard wizard(services(tool("exit 1")));
    view.exportChoice = fixture;
    view.options.confirmEvery = false;
    EXPECT_EQ(wizard.run(view), 3);
    EXPECT_EQ(host.texts, std::vector<std::string>{pelam_strings::kTarn2ToolFailed});
    EXPECT_EQ(view.chooserFolders, std::vector<std::string>{tarn});
    EXPECT_EQ(wizard.exportPath(), fixture);
    EXPECT_EQ(db->getN(), 3);

    // The choice cancelled: the wizard ends without changes.
    host.texts.clear();
    ScriptedView cancelling = view;
    cancelling.exportChoice.clear();
    Wizard again(services(tool("exit 1")));
    EXPECT_EQ(again.run(cancelling), 0);
    EXPECT_EQ(db->getN(), 3);
}

TEST_F(ImportWizardTest, WithoutAToolTheUserChoosesTheExportFile) {
    Wizard cancelled(services(""));
    EXPECT_EQ(cancelled.run(view), 0);
    EXPECT_EQ(view.findCalls, 0);
    EXPECT_EQ(view.chooserFolders, std::vector<std::string>{""});
    EXPECT_TRUE(host.texts.empty());

    view.exportChoice = fixture;
    view.selection = {1};
    Wizard wizard(services(""));
    EXPECT_EQ(wizard.run(view), 1);
    EXPECT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getText(0, 0).str(), kRuzena);
    EXPECT_EQ(db->getProband(0)->getSex(), 1);
}

TEST_F(ImportWizardTest, ADatabaseThatCannotBeSavedTakesNoRecords) {
    write(dir.file("damaged.dat"), "not a proband database");
    db.reset();
    db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("damaged.dat"), true, &reporter);
    ASSERT_FALSE(db->isLoadComplete());
    view.exportChoice = fixture;
    Wizard wizard(services(""));
    EXPECT_EQ(wizard.run(view), 0);
    EXPECT_EQ(host.texts, std::vector<std::string>{pelam_strings::kDatabaseNotSaved});
    EXPECT_TRUE(view.chooserFolders.empty());
    EXPECT_EQ(db->getN(), 0);
}

// Saves that fail (a full disk, a folder without write access) are said:
// the import never reports records as kept that are only in memory.
TEST_F(ImportWizardTest, FailedSavesAreReported) {
    int first = db->addRecord(0);
    db->setText(first, 0, "Stary");
    ASSERT_TRUE(db->save());
    const std::string before = readWholeFile(dir.file("probands.dat"));
    r_test::FaultyFileSystem fs;
    fs.failWritesAfter(0, "probands.dat");
    view.exportChoice = fixture;
    Wizard wizard(services(""));
    wizard.run(view);
    EXPECT_EQ(host.texts, std::vector<std::string>{pelam_strings::kTarn2NotSaved});
    EXPECT_EQ(readWholeFile(dir.file("probands.dat")), before);
    EXPECT_TRUE(db->isChanged());
}

TEST_F(ImportWizardTest, ConfirmationDecidesEachCandidate) {
    view.exportChoice = fixture;
    view.options.confirmEvery = true;
    view.decisions = {Wizard::Decision::Skip, Wizard::Decision::Add, Wizard::Decision::End};
    Wizard wizard(services(""));
    EXPECT_EQ(wizard.run(view), 1);  // the one added stays after "Ukončit"
    ASSERT_EQ(view.shown.size(), 3u);
    EXPECT_FALSE(view.shown[0].similar);
    EXPECT_EQ(view.shown[1].sex, pelam_strings::kGirl);
    EXPECT_EQ(view.shown[1].birth, "");
    ASSERT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getText(0, 0).str(), kRuzena);

    // Nothing selected: the choice cannot end, the wizard is cancelled.
    ScriptedView none = view;
    none.selection = {};
    Wizard nothing(services(""));
    EXPECT_EQ(nothing.run(none), 0);
}

// A candidate waits for the user's decision without the request lock: what
// it showed (a record of the same name, or none) may stop being true while a
// page changes the database. Then it is shown again, and the user decides on
// what holds; a change that leaves it true shows it only once.
TEST_F(ImportWizardTest, ACandidateWhoseSameNameRecordCameOrWentMeanwhileIsShownAgain) {
    auto pageAdds = [this](const char* name) {
        std::lock_guard<std::mutex> guard(requestLock);
        int i = db->addRecord(1);
        db->setText(i, 0, name);
        ASSERT_TRUE(db->save());
    };
    struct Case {
        const char* id;
        bool confirmEvery;
        const char* before;  // a record in the database first, or nullptr
        std::function<void()> page;
        std::vector<bool> shownSimilar;  // each showing of the candidate
        int novaks;                      // records of that name afterwards
    };
    const std::vector<Case> cases = {
        {"the same name added: shown again, then skipped",
         true,
         nullptr,
         [&] { pageAdds(kNovak); },
         {false, true},
         1},
        {"another child added: shown once and added",
         true,
         nullptr,
         [&] { pageAdds("Jin\xFD"); },
         {false},
         1},
        {"the same name deleted: no longer suspected, added",
         false,
         kNovak,
         [&] {
             std::lock_guard<std::mutex> guard(requestLock);
             ASSERT_TRUE(db->removeRecord(db->findByName(kNovak)));
         },
         {true},
         1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        db.reset();
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("db" + std::to_string(n++) + ".dat"), true,
                                            &reporter);
        if (c.before) pageAdds(c.before);
        ScriptedView v = view;
        v.exportChoice = fixture;
        v.selection = {0};
        v.options.confirmEvery = c.confirmEvery;
        v.options.confirmSuspected = true;
        v.decisions = {Wizard::Decision::Add, Wizard::Decision::Skip};
        v.whileShown = [&] {
            if (v.shown.size() == 1) c.page();
        };
        Wizard wizard(services(""));
        wizard.run(v);
        std::vector<bool> similar;
        for (const Wizard::Candidate& shown : v.shown) similar.push_back(shown.similar);
        EXPECT_EQ(similar, c.shownSimilar);
        int novaks = 0;
        for (int i = 0; i < db->getN(); ++i) novaks += db->getText(i, 0).str() == kNovak;
        EXPECT_EQ(novaks, c.novaks);
    }
}

TEST_F(ImportWizardTest, AnExportWithoutCandidatesSaysHowManyWereSkipped) {
    write(fixture, "<import_list>" + candidate("A", "dob=\"1.1.2000\"") + candidate("B", "sex=\"unknown\"") +
                       "<import_proband><name>C</name></import_proband></import_list>");
    view.exportChoice = fixture;
    Wizard wizard(services(""));
    EXPECT_EQ(wizard.run(view), 0);
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_NE(host.texts[0].find("(2)"), std::string::npos) << host.texts[0];
    EXPECT_EQ(host.icons[0], R_A_UiHost::Icon::Warning);
    EXPECT_EQ(host.texts[1], pelam_strings::kTarn2NoProbands);
    EXPECT_TRUE(view.names.empty());
}

TEST_F(ImportWizardTest, TheCodePageIsGuessedFromAllTexts) {
    for (int enc : {R_A_CZConvert::_enc_CP852, R_A_CZConvert::_enc_Kamenicky}) {
        SCOPED_TRACE(enc);
        write(fixture, exportFile(enc));
        R_ImportList list;
        ASSERT_TRUE(list.load(kb, fixture, &reporter)) << reporter.getText();
        EXPECT_EQ(Wizard::convertTexts(list), enc);
        EXPECT_EQ(list.getText(1, R_ImportProband::_name).str(), kRuzena);
        EXPECT_EQ(list.getText(0, R_ImportProband::_diagnosis).str(), "ekz\xE9m");
    }
}

// An export that declares UTF-8 or Windows-1250 holds the system's texts
// once read: the DOS code-page guess does not convert them a second time.
TEST_F(ImportWizardTest, AnExportInUtf8OrWindows1250KeepsItsNames) {
    struct Case {
        const char* encoding;
        std::function<std::string(std::string)> encode;
    } cases[] = {
        {"UTF-8", [](std::string text) { return cp1250ToUtf8(text); }},
        {"Windows-1250", [](std::string text) { return text; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        write(fixture, exportFile(c.encoding, c.encode));
        Wizard wizard(services(""));
        view.exportChoice = fixture;
        view.names.clear();
        view.selection = {};
        EXPECT_EQ(wizard.run(view), 0);
        EXPECT_EQ(view.names, (std::vector<std::string>{kNovak, kRuzena, kDurcik}));
        EXPECT_EQ(wizard.describe(0, false).diagnosis, "ekz\xE9m");
    }
}

TEST(ImportWizard, RecordCommentJoinsTheChosenPieces) {
    const std::string longText(150, 'x'), cut(100, 'x');
    struct Case {
        const char* id;
        std::string comment, address, diagnosis;
        bool withAddress, withDiagnosis;
        std::string expected;
    } cases[] = {
        {"comment-and-address", "pozn.", "Brno", "", true, true, "pozn.; Brno"},
        {"address-and-diagnosis", "", "Brno", "ekz\xE9m", true, true, "Brno; ekz\xE9m"},
        {"options-off", "pozn.", "Brno", "ekz\xE9m", false, false, "pozn."},
        {"diagnosis-only", "", "Brno", "ekz\xE9m", false, true, "ekz\xE9m"},
        {"nothing", "", "", "", true, true, ""},
        {"each-piece-cut", longText, longText, longText, true, true, cut + "; " + cut + "; " + cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Wizard::Options options;
        options.addressToComment = c.withAddress;
        options.diagnosisToComment = c.withDiagnosis;
        EXPECT_EQ(Wizard::buildComment(c.comment, c.address, c.diagnosis, options), c.expected);
    }
}

TEST(ImportWizard, UndefinedSexIsShownAsNotKnown) {
    EXPECT_STREQ(Wizard::sexText(0), pelam_strings::kBoy);
    EXPECT_STREQ(Wizard::sexText(1), pelam_strings::kGirl);
    EXPECT_STREQ(Wizard::sexText(2), pelam_strings::kSexUnknown);
}
