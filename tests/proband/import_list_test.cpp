// The import list of the predecessor program's export file: candidates with
// their texts and probands from files in the DOS code pages, the cases that
// yield no candidate, damaged files, and loading again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kb_fixture.h"
#include "r_a_czconvert.h"
#include "r_a_errorreporter.h"
#include "r_bufferoutputstream.h"
#include "r_date.h"
#include "r_file.h"
#include "r_importlist.h"
#include "r_proband.h"

namespace {

// "<name>...</name>" and the other text elements of a candidate.
std::string element(const char* name, const std::string& text) {
    // The text goes in verbatim, without XML escaping, so a caller whose text holds '&' must
    // escape it first, as the DOS test does.
    return "<" + std::string(name) + ">" + text + "</" + name + ">";
}

// One female proband with an id, one anamnestic value and two dated records. Only the second
// record, index 1, carries WEIGHT.
const char* const kGirl =
    "<proband><info id=\"T2-17\" dob=\"3.4.2001\" sex=\"female\"/><data>"
    "<val var=\"MOTHER_HEIGHT\">165.5</val>"
    "<record date=\"1.2.2003\"><val var=\"HEIGHT\">88.5</val></record>"
    "<record date=\"1.8.2003\"><val var=\"HEIGHT\">91</val><val var=\"WEIGHT\">13.2</val></record>"
    "</data></proband>";
// A male proband with no id and no stored values.
const char* const kBoy = "<proband><info dob=\"20.11.1999\" sex=\"male\"/><data/></proband>";

class ImportListTest : public ::testing::Test {
protected:
    // Each test gets its own knowledge base loaded from the minimal fixture, and the parser's
    // messages are shown if that load fails.
    void SetUp() override {
        kb = std::make_unique<R_File>();
        std::string loadErrors;
        ASSERT_TRUE(kbtest::loadXmlText(*kb, kbtest::minimalXml(), &loadErrors, "minimal.xml")) << loadErrors;
    }

    // Loads the bytes as an export file; the parser's lines go to errors.
    bool load(const std::string& bytes, const std::string& name = "EXPORT.XML") {
        // Every call rewrites the same temporary file, so one test can load several files in turn
        // through the one list.
        std::string path = kbtest::tempPath(name);
        kbtest::writeFile(path, bytes);
        R_A_ErrorReporter reporter;
        // The list is a member shared by all loads in a test; LoadingAgainStartsFromAnEmptyList
        // shows that a load replaces what an earlier one read.
        bool ok = list.load(*kb, path, &reporter);
        errors = reporter.getText();
        return ok;
    }

    // The declaration and the opening tag take the first two lines, so the body starts on the
    // file's third line, the number that parser messages carry.
    static std::string file(const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<import_list>\n" + body + "\n</import_list>\n";
    }

    // kb is held by pointer and created in SetUp, so a failed fixture load aborts before any test
    // body runs.
    std::unique_ptr<R_File> kb;
    R_ImportList list;
    // Only the reporter text of the most recent load() is kept here.
    std::string errors;
};

}  // namespace

TEST_F(ImportListTest, ReadsCandidatesWrittenInTheDosCodePages) {
    // Windows-1250 texts, written to the file in each DOS code page.
    const std::string name1 = "\x8Elu\x9Dou\xE8k\xE1 R\xF9\x9E" "ena", addr1 = "\xCE" "\xE1r nad S\xE1zavou 12",
                      diag1 = "ekz\xE9m, \xFA\x9Aln\xEC", cmt1 = "P\xF8" "ed\xE8" "asn\xE1 & mal\xE1";
    const std::string name2 = "\xCF" "ur\xE8\xEDk \xBC" "ubom\xEDr";
    for (int enc : {R_A_CZConvert::_enc_CP852, R_A_CZConvert::_enc_Kamenicky}) {
        SCOPED_TRACE(enc);
        // Code page 0 is Windows-1250. The dos lambda takes its argument by value and converts the
        // copy, leaving the Windows-1250 originals intact for comparison.
        R_A_CZConvert toDos(0, enc);
        auto dos = [&](std::string text) {
            toDos.convert(text.data());
            return text;
        };
        std::string escapedComment = dos(cmt1);
        // The escaping comes after conversion, so '&' is the only byte replaced. The list must
        // unescape it, because getText is compared with the unescaped dos(cmt1).
        escapedComment.replace(escapedComment.find('&'), 1, "&amp;");
        // The info and the first name carry leading and trailing blanks and a newline. The
        // expectations below show that the list trims them.
        ASSERT_TRUE(load(file("<import_info> Tarn 2, " + dos("v\xFDvoj") + " </import_info>\n"
                              "<import_proband>" + element("name", "  " + dos(name1) + "\n") +
                              element("address", dos(addr1)) + element("diagnosis", dos(diag1)) +
                              element("comment", escapedComment) + kGirl + "</import_proband>\n"
                              "<import_proband>" + element("name", dos(name2)) + kBoy + "</import_proband>")))
            << errors;
        ASSERT_EQ(list.getCount(), 2);
        EXPECT_EQ(list.getSkippedCount(), 0);
        EXPECT_EQ(list.getInfo().str(), "Tarn 2, " + dos("v\xFDvoj"));
        // The texts stay in the file's code page (the wizard converts them).
        EXPECT_EQ(list.getText(0, R_ImportProband::_name).str(), dos(name1));
        EXPECT_EQ(list.getText(0, R_ImportProband::_address).str(), dos(addr1));
        EXPECT_EQ(list.getText(0, R_ImportProband::_diagnosis).str(), dos(diag1));
        EXPECT_EQ(list.getText(0, R_ImportProband::_comment).str(), dos(cmt1));
        EXPECT_EQ(list.getText(1, R_ImportProband::_name).str(), dos(name2));
        EXPECT_TRUE(list.getText(1, R_ImportProband::_address).empty());
        // Texts can be changed in place.
        R_String& text = list.getText(1, R_ImportProband::_name);
        // getText returns a reference into the list, so converting it changes the stored
        // candidate, as the next line reads back.
        R_A_CZConvert(enc, 0).convert(text);
        EXPECT_EQ(list.getText(1, R_ImportProband::_name).str(), name2);

        R_Proband girl(*kb);
        ASSERT_TRUE(list.getProband(0, girl));
        EXPECT_EQ(girl.getId().str(), "T2-17");
        // In these expectations female reads as 1, male as 0 and undefined sex as 2.
        EXPECT_EQ(girl.getSex(), 1);
        EXPECT_EQ(girl.getDOB().format(), "3.4.2001");
        EXPECT_EQ(girl.getAnamnesticValue(girl.findAnamnesticVar("MOTHER_HEIGHT")).get(), 165.5);
        ASSERT_EQ(girl.getRecordCount(), 2);
        R_Number value;
        // Record index 1 is the second record, the only one in kGirl with WEIGHT 13.2.
        girl.getFollowedValue(1, "WEIGHT", value);
        EXPECT_EQ(value.get(), 13.2);

        int sex = -1;
        R_Date dob;
        // Sex and birth date are read from the candidate's stored form without building an
        // R_Proband.
        list.getSexAndBirth(*kb, 1, sex, dob);
        EXPECT_EQ(sex, 0);
        EXPECT_EQ(dob.format(), "20.11.1999");
        // Candidates start unselected, and selecting one leaves the others as they were.
        EXPECT_FALSE(list.isSelected(0));
        list.setSelected(1, true);
        EXPECT_TRUE(list.isSelected(1));
        EXPECT_FALSE(list.isSelected(0));
    }
}

// The declaration decides who converts the texts: a DOS code page, or no
// encoding, leaves the bytes for the wizard's guess; UTF-8 and Windows-1250
// are read into the system's texts; anything else is refused.
TEST_F(ImportListTest, TheDeclarationTellsWhetherTheTextsAreStillInADosCodePage) {
    const std::string name1250 = "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2";  // Žluťoučký kůň
    const std::string nameUtf8 = "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88";
    // The DOS bytes are made once in CP852 and are also used for the undeclared and Kamenický
    // cases. Since the list keeps DOS bytes untouched, the page they were made in does not change
    // the expected text.
    std::string nameDos = name1250;
    R_A_CZConvert(R_A_CZConvert::_enc_Windows, R_A_CZConvert::_enc_CP852).convert(nameDos.data());
    struct Case {
        const char* id;
        std::string encoding;  // the declaration's; empty: none
        std::string written;   // the name as the file holds it
        std::string read;      // the name as the list holds it; empty: refused
        bool dos;
    } cases[] = {
        {"undeclared", "", nameDos, nameDos, true},
        {"cp852", "cp852", nameDos, nameDos, true},
        {"kamenicky", "Kamenicky", nameDos, nameDos, true},
        {"utf-8", "UTF-8", nameUtf8, name1250, false},
        {"windows-1250", "windows-1250", name1250, name1250, false},
        {"unknown", "IBM037", nameDos, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string declaration =
            c.encoding.empty() ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\" encoding=\"" + c.encoding + "\"?>";
        bool ok = load(declaration + "\n<import_list><import_proband>" + element("name", c.written) + kBoy +
                       "</import_proband></import_list>\n");
        // An empty expected name marks a refused declaration: load fails, no candidates remain,
        // and the message quotes the declared encoding.
        if (c.read.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(list.getCount(), 0);
            EXPECT_NE(errors.find("encoding \"" + c.encoding + "\" cannot be read"), std::string::npos) << errors;
            continue;
        }
        ASSERT_TRUE(ok) << errors;
        ASSERT_EQ(list.getCount(), 1);
        EXPECT_EQ(list.getText(0, R_ImportProband::_name).str(), c.read);
        // Only the undeclared and DOS declarations leave the texts for the wizard to convert;
        // UTF-8 and Windows-1250 have already been turned into Windows-1250 bytes.
        EXPECT_EQ(list.inDosCodePage(), c.dos);
    }
}

// A value without its variable cannot be imported: the list says so.
TEST_F(ImportListTest, AValueWithoutItsVariableIsSaid) {
    // The val element has no var attribute, so the value is dropped but the candidate is still
    // kept.
    ASSERT_TRUE(load(file("<import_proband><name>A</name><proband><info sex=\"male\"/><data><val>12</val>"
                          "</data></proband></import_proband>")))
        << errors;
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(errors,
              "(3) 1 stored values without a variable name (\"val\" without \"var\") are left out of the proband and "
              "will not be imported\n");
    // A clean second load must leave the error text empty, so errors from the previous load are
    // not carried over.
    ASSERT_TRUE(load(file("<import_proband><name>B</name>" + std::string(kGirl) + "</import_proband>")));
    EXPECT_EQ(errors, "");
}

TEST_F(ImportListTest, CandidatesTakeTheTextsInForceWhenTheirProbandCloses) {
    struct Case {
        const char* id;
        std::string body;
        int count;
        int skipped;
        const char* firstName;
    } cases[] = {
        {"proband-before-name", "<import_proband>" + std::string(kBoy) + "<name>Late</name></import_proband>", 1, 0,
         ""},
        {"texts-emptied-per-candidate",
         "<import_proband><name>First</name><comment>c</comment></import_proband>"
         "<import_proband>" + std::string(kBoy) + "</import_proband>", 1, 0, ""},
        {"no-proband-element", "<import_proband><name>Nobody</name></import_proband>", 0, 0, nullptr},
        {"proband-without-sex",
         "<import_proband><name>A</name><proband><info dob=\"1.1.2000\"/><data/></proband></import_proband>"
         "<import_proband><name>B</name>" + std::string(kBoy) + "</import_proband>", 1, 1, "B"},
        {"proband-that-does-not-read",
         "<import_proband><name>A</name><proband><info sex=\"male\"/><data><record><val var=\"HEIGHT\">1"
         "</val></record></data></proband></import_proband>", 0, 1, nullptr},
        {"other-elements-ignored",
         "<other><name>X</name></other><import_proband><name>Y</name><sex>m</sex>" + std::string(kBoy) +
         "</import_proband>", 1, 0, "Y"},
    };
    // Each load must succeed even when candidates are skipped. A skipped candidate had a proband
    // element that could not be stored (no sex, or a record that does not read); one with no
    // proband element at all is neither counted nor skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(load(file(c.body))) << errors;
        ASSERT_EQ(list.getCount(), c.count);
        EXPECT_EQ(list.getSkippedCount(), c.skipped);
        // A name that comes after its proband closes is not taken, and an earlier candidate's
        // texts do not carry over. In both of those cases the first kept candidate's name is
        // empty.
        if (c.firstName) {
            EXPECT_EQ(list.getText(0, R_ImportProband::_name).str(), c.firstName);
        }
    }
}

TEST_F(ImportListTest, ALargeProbandIsKept) {
    // About a thousand visits with comments: its binary form is far beyond
    // 16 KiB.
    std::string proband = "<proband><info dob=\"1.1.2000\" sex=\"male\"/><data>";
    // Each record has a fractional age, a comment and a weight. These thousand records make the
    // stored form far larger than a small fixed buffer.
    for (int day = 0; day < 1000; ++day)
        proband += "<record age=\"" + std::to_string(day / 100.0) + "\" comment=\"kontrola po dlouhe dobe " +
                   std::to_string(day) + "\"><val var=\"WEIGHT\">" + std::to_string(3 + day % 10) +
                   "</val></record>";
    proband += "</data></proband>";
    ASSERT_TRUE(load(file("<import_proband><name>Big</name>" + proband + "</import_proband>"))) << errors;
    ASSERT_EQ(list.getCount(), 1);
    R_Proband big(*kb);
    ASSERT_TRUE(list.getProband(0, big));
    // At least 900 of the 1000 records must come back. Together with the size check below, this
    // shows the large form was stored and read back, not cut off.
    EXPECT_GT(big.getRecordCount(), 900);
    R_BufferOutputStream form;
    big.writeBinary(form);
    EXPECT_GT(form.getLength(), 16384u);
    EXPECT_EQ(list.getSkippedCount(), 0);
}

TEST_F(ImportListTest, DamagedFilesFailAndKeepTheCandidatesBeforeTheDamage) {
    std::string good = "<import_proband><name>A</name>" + std::string(kGirl) + "</import_proband>";
    // The file is cut inside its closing tag and an unfinished second candidate is appended.
    // Loading fails, but candidate A, complete before the damage, stays in the list.
    EXPECT_FALSE(load(file(good).substr(0, file(good).size() - 8) + "<import_proband><name>B</"));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(list.getCount(), 1);

    // A mismatched end tag fails the load before any candidate closes, so the list ends up empty.
    EXPECT_FALSE(load("<import_list><import_proband><name>A</nam></import_proband></import_list>"));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(list.getCount(), 0);

    R_A_ErrorReporter reporter;
    // A file in a missing folder cannot be opened: load returns false, writes a message and leaves
    // the list empty.
    EXPECT_FALSE(list.load(*kb, kbtest::tempPath("missing/EXPORT.XML"), &reporter));
    EXPECT_FALSE(reporter.getText().empty());
    EXPECT_EQ(list.getCount(), 0);

    // The explicit length of 24 includes the literal's terminating zero byte. Only the empty list
    // is checked here, not the return value.
    load(std::string("\xFF garbage <import_list>", 24));
    EXPECT_EQ(list.getCount(), 0);
}

TEST_F(ImportListTest, LoadingAgainStartsFromAnEmptyList) {
    // The second candidate's proband has an empty info and so no sex, so it is skipped. This gives
    // one kept candidate and one skipped.
    ASSERT_TRUE(load(file("<import_info>first</import_info><import_proband>" + std::string(kBoy) +
                          "</import_proband><import_proband><proband><info/></proband></import_proband>")));
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getSkippedCount(), 1);
    // The new load resets the count, the skipped count and the info, and none of the first file's
    // candidates remain.
    ASSERT_TRUE(load(file("<import_proband><name>N</name>" + std::string(kGirl) + "</import_proband>")));
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getSkippedCount(), 0);
    EXPECT_TRUE(list.getInfo().empty());
    EXPECT_EQ(list.getText(0, R_ImportProband::_name).str(), "N");
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
}

// A candidate added without any stored form: getSexAndBirth overwrites both outputs with sex 2 and
// an undefined date. getProband fails and also clears the sex that had been set to 0.
TEST_F(ImportListTest, ACandidateWithoutAStoredFormReadsAsUndefined) {
    list.add(R_ImportProband());
    int sex = 0;
    R_Date dob(1, 1, 2000);
    list.getSexAndBirth(*kb, 0, sex, dob);
    EXPECT_EQ(sex, 2);
    EXPECT_FALSE(dob.isDefined());
    R_Proband p(*kb);
    p.setSex(0);
    EXPECT_FALSE(list.getProband(0, p));
    EXPECT_FALSE(p.isSexDefined());

    // Storing a proband of undefined sex discards an earlier form.
    R_ImportProband candidate;
    p.setSex(1);
    // Storing a proband of defined sex succeeds. A later store with sex 2 fails and removes the
    // form stored before, so hasProband turns false.
    EXPECT_TRUE(candidate.storeProband(p));
    p.setSex(2);
    EXPECT_FALSE(candidate.storeProband(p));
    EXPECT_FALSE(candidate.hasProband());
}
