// The CSV export: the file of a small fixture database read back by Python's
// csv module and compared cell by cell in both conventions (units, dates,
// empty cells, unknown sex, quoting, CR LF line ends), and failures that are
// reported instead of passing for success.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kb_fixture.h"
#include "r_a_exportcsv.h"
#include "r_a_simpledb.h"
#include "r_bufferoutputstream.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_testsecurity.h"
#include "r_testtemp.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// The file as Python's csv module reads it.
Table readBack(const std::string& path, const char* separator) {
    std::string command = std::string(PELAM_PYTHON) + " " + PELAM_READ_CSV + " '" + path + "' '" + separator + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    int c;
    while (pipe && (c = std::fgetc(pipe)) != EOF) out.push_back(static_cast<char>(c));
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << "the csv module refused the file";
    Table table;
    std::vector<std::string> row;
    std::string text;
    for (char ch : out) {
        if (ch == '\x1f' || ch == '\x1e') {
            row.push_back(text);
            text.clear();
            if (ch == '\x1e') table.push_back(std::move(row)), row.clear();
        } else {
            text.push_back(ch);
        }
    }
    return table;
}

class ExportCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kbtest::loadXmlText(kb, kbtest::minimalXml(), nullptr, "csv_minimal.xml"));
        db = std::make_unique<R_A_SimpleDB>(security, kb, std::string(), true, nullptr);
        // "Adámek, Jan": a separator in the name, a tab and quotes in the comment.
        int a = add("Ad\xE1mek, Jan", 0, "tab\there \"q\"");
        R_Proband& pa = *db->getProband(a);
        pa.setDOB("3.2.2005");
        pa.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.5));
        int r = pa.addRecord(R_Number(), R_Date(1, 3, 2005));
        pa.setFollowedValue(r, "Height", R_Number(50.5));
        pa.setFollowedValue(r, "WEIGHT", R_Number(3.25));
        r = pa.addRecord(R_Number(), R_Date(1, 4, 2005));
        pa.setFollowedValue(r, "Height", R_Number(55.0));
        pa.setRecordComment(r, "kontrola; druh\xE1");
        // "Čestmír": sex unknown, no date of birth, no visits.
        add("\xC8" "estm\xEDr", 2, "");
        // Not selected: writes nothing, but its position counts.
        add("Dora", 1, "");
        int e = add("Eva", 1, "");
        R_Proband& pe = *db->getProband(e);
        pe.setDOB("1.1.2010");
        r = pe.addRecord(R_Number(), R_Date(15, 6, 2010));
        pe.setFollowedValue(r, "Height", R_Number(60.0));
        pe.setFollowedValue(r, "WEIGHT", R_Number(6.0));
        for (int i = 0; i < db->getN(); ++i) db->setSelected(i, db->getText(i, 0).str() != "Dora");
    }

    int add(const char* name, int sex, const char* comment) {
        int i = db->addRecord(sex);
        db->setText(i, 0, name);
        db->setText(i, 1, comment);
        return i;
    }

    R_TestSecurity security;
    R_File kb;
    std::unique_ptr<R_A_SimpleDB> db;
    R_TestTempDir dir;
};

const std::vector<std::string> kHeader = {"PROBAND_INDEX", "NAME",           "SEX",    "DOB",
                                          "COMMENT",       "MOTHER_HEIGHT",  "MEASURE_INDEX",
                                          "DATE",          "MEASURE_COMMENT", "HEIGHT", "WEIGHT"};

}  // namespace

TEST_F(ExportCsvTest, WritesEachConventionAsASpreadsheetReadsIt) {
    struct Case {
        const char* id;
        bool czech;
        const char* separator;
        Table rows;
    };
    const std::vector<Case> cases = {
        {"english", false, ",",
         {kHeader,
          {"1", "Ad\xE1mek, Jan", "M", "2/3/2005", "tab here \"q\"", "165.5", "1", "3/1/2005", "", "50.5", "3.25"},
          {"", "", "", "", "", "", "2", "4/1/2005", "kontrola; druh\xE1", "55", ""},
          {"2", "\xC8" "estm\xEDr", "", "", "", "", "", "", "", "", ""},
          {"4", "Eva", "F", "1/1/2010", "", "", "1", "6/15/2010", "", "60", "6"}}},
        {"czech", true, ";",
         {kHeader,
          {"1", "Ad\xE1mek, Jan", "M", "3/2/2005", "tab here \"q\"", "165,5", "1", "1/3/2005", "", "50,5", "3,25"},
          {"", "", "", "", "", "", "2", "1/4/2005", "kontrola; druh\xE1", "55", ""},
          {"2", "\xC8" "estm\xEDr", "", "", "", "", "", "", "", "", ""},
          {"4", "Eva", "F", "1/1/2010", "", "", "1", "15/6/2010", "", "60", "6"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file(std::string(c.id) + ".csv");
        R_A_ExportCSV csv(path);
        if (c.czech) csv.setCzech();
        ASSERT_TRUE(csv.write(*db, kb));
        ASSERT_TRUE(csv.close());
        Table table = readBack(path, c.separator);
        ASSERT_EQ(table.size(), c.rows.size());
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(table[i], c.rows[i]);
        }
    }
}

TEST_F(ExportCsvTest, CzechNumbersStandUnquotedAndTextsAlwaysQuoted) {
    R_A_ExportCSV csv(std::string{});
    csv.setCzech();
    R_BufferOutputStream out;
    ASSERT_TRUE(csv.write(*db, kb, out));
    const std::string& text = out.data();
    EXPECT_NE(text.find("1;\"Ad\xE1mek, Jan\";M;3/2/2005;\"tab here \"\"q\"\"\";165,5;1;1/3/2005;\"\";50,5;3,25\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ExportCsvTest, FailuresAreReportedAndLeaveNoFile) {
    // A folder that does not exist: nothing can be created.
    R_A_ExportCSV missing(dir.file("no/such/folder.csv"));
    EXPECT_FALSE(missing.write(*db, kb));
    EXPECT_FALSE(missing.close());

    // A sink that fills up fails the write.
    char small[40];
    R_BufferOutputStream full(small, sizeof small);
    R_A_ExportCSV csv(std::string{});
    EXPECT_FALSE(csv.write(*db, kb, full));

    // An earlier file stays as it was until a new export is put in place.
    std::string path = dir.file("old.csv");
    writeWholeFile(path, "old");
    {
        R_A_ExportCSV unfinished(path);
        ASSERT_TRUE(unfinished.write(*db, kb));
        EXPECT_EQ(readWholeFile(path), "old");
    }
    EXPECT_EQ(readWholeFile(path), "old") << "an export never closed replaced the file";
}

// Names and comments that a spreadsheet would run as formulas, read as it
// reads them, get a leading apostrophe; other texts stay as they are.
TEST_F(ExportCsvTest, TextsThatLookLikeFormulasAreWrittenAsText) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";\"a\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\""},
        {"+420 123", "\"'+420 123\""},
        {"-1+1", "\"'-1+1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"' x\""},
        {"\rx", "\"' x\""},
        // Blanks and control characters before the formula: a spreadsheet
        // passes over them.
        {" =1+1", "\"' =1+1\""},
        {"\v=1+1", "\"' =1+1\""},
        {" \t\n-1", "\"'   -1\""},
        {"\x1F+420", "\"' +420\""},
        {"\xA0\xA0@SUM(A1)", "\"'\xA0\xA0@SUM(A1)\""},
        {"   Jan", "\"   Jan\""},
        {"Jan = syn", "\"Jan = syn\""},
        {"'quoted", "\"'quoted\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto one = std::make_unique<R_A_SimpleDB>(security, kb, std::string(), true, nullptr);
        int i = one->addRecord(0);
        one->setText(i, 0, c.text);
        one->setText(i, 1, c.text);
        one->setSelected(i, true);
        R_Proband& p = *one->getProband(i);
        int r = p.addRecord(R_Number(), R_Date(1, 3, 2005));
        p.setRecordComment(r, c.text);
        R_A_ExportCSV csv(std::string{});
        R_BufferOutputStream out;
        ASSERT_TRUE(csv.write(*one, kb, out));
        const std::string row = out.data().substr(out.data().find('\n') + 1);
        std::string cell = c.cell;
        EXPECT_EQ(row.rfind("1," + cell + ",M,,", 0), 0u) << row;
        EXPECT_NE(row.find("," + cell + ",,1,3/1/2005," + cell + ","), std::string::npos) << row;
    }
}
