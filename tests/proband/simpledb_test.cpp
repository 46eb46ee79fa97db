// The proband database: name order and its stability, record operations, the
// binary and XML file forms round trip, and that no record is ever lost:
// damaged files keep what was read and are never saved over, and a save that
// fails leaves the previous file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kb_fixture.h"
#include "r_a_errorreporter.h"
#include "r_a_simpledb.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_file.h"
#include "r_integer.h"
#include "r_keptvalues.h"
#include "r_proband.h"
#include "r_sortedfieldtemplate.h"
#include "r_testfaultyfilesystem.h"
#include "r_testotheruser.h"
#include "r_testsecurity.h"
#include "r_testtemp.h"
#include "r_xmltextoutputfile.h"

namespace {

struct IntBefore {
    bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const {
        return a.first < b.first;
    }
};

// A codec that allows no key.
class DenyingSecurity : public R_TestSecurity {
public:
    bool isAllowed(const char*) const override { return false; }
};

// Windows-1250 bytes: "Šilhavý", "Žofie Čížková".
const char* const kCzechName = "\x8Ailhav\xFD";
const char* const kCzechName2 =
    "\x8E"
    "ofie \xC8\xED\x9Ekov\xE1";

class SimpleDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kbtest::loadXmlText(kb, kbtest::minimalXml(), nullptr, "db_minimal.xml"));
    }

    std::unique_ptr<R_A_SimpleDB> open(const std::string& name, bool binary) {
        return std::make_unique<R_A_SimpleDB>(security, kb, dir.file(name), binary, &reporter);
    }

    // Adds a named record and returns its index.
    static int add(R_A_SimpleDB& db, const char* name, int sex = 0, const char* comment = "") {
        int index = db.addRecord(sex);
        db.setText(index, 0, name);
        db.setText(index, 1, comment);
        return index;
    }

    // Three children: one with 40 visits, one without sex, one with Czech
    // letters, '&' and '"' in its texts.
    void fill(R_A_SimpleDB& db) {
        int i = add(db, "Novak & syn \"Pepa\"", 0, "comment <with> & \"quotes\"");
        R_Proband& a = *db.getProband(i);
        a.setId("ID \"7\" & <8>");
        a.setDOB("3.4.2001");
        a.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.5));
        for (int v = 0; v < 40; ++v) {
            int r = a.addRecord(R_Number(), R_Date(1 + v % 28, 1 + v % 12, 2002 + v / 12));
            ASSERT_GE(r, 0);
            a.setFollowedValue(r, "HEIGHT", R_Number(60.0 + v * 2.25));
            a.setFollowedValue(r, "WEIGHT", R_Number(6.0 + v * 0.125));
            a.setRecordComment(r, v % 5 == 0 ? "kontrola & \"test\"" : "");
        }
        ASSERT_EQ(a.getRecordCount(), 40);

        i = add(db, "Bez pohlavi", 2, "");
        R_Proband& b = *db.getProband(i);
        b.setDOB("1.1.2010");
        b.setAnamnesticValue("MOTHER_HEIGHT", R_Number(170.0));
        for (int v = 0; v < 3; ++v) {
            int r = b.addRecord(R_Number(), R_Date(1, 2 + v, 2011));
            b.setFollowedValue(r, "WEIGHT", R_Number(8.0 + v));
        }
        i = add(db, kCzechName, 1, kCzechName2);
        R_Proband& c = *db.getProband(i);
        c.setId(kCzechName2);
        int r = c.addRecord(R_Number(2.5), R_Date());
        c.setFollowedValue(r, "HEIGHT", R_Number(91.0));
        // A record with nothing in it at all.
        db.addRecord(2);
    }

    static void expectSameProband(const R_Proband& a, const R_Proband& b) {
        EXPECT_EQ(a.getId().str(), b.getId().str());
        EXPECT_EQ(a.getDOB().format(), b.getDOB().format());
        EXPECT_EQ(a.getSex(), b.getSex());
        for (int i = 0; i < a.getAnamnesticCount(); ++i)
            EXPECT_EQ(a.getAnamnesticValue(i).formatExact(), b.getAnamnesticValue(i).formatExact());
        ASSERT_EQ(a.getRecordCount(), b.getRecordCount());
        for (int r = 0; r < a.getRecordCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(a.getRecordAge(r).formatExact(), b.getRecordAge(r).formatExact());
            EXPECT_EQ(a.getRecordDate(r).format(), b.getRecordDate(r).format());
            EXPECT_EQ(a.getRecordComment(r).str(), b.getRecordComment(r).str());
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ(a.getFollowedValue(r, v).formatExact(), b.getFollowedValue(r, v).formatExact());
        }
    }

    static void expectSameDatabase(R_A_SimpleDB& a, R_A_SimpleDB& b) {
        ASSERT_EQ(a.getN(), b.getN());
        for (int i = 0; i < a.getN(); ++i) {
            SCOPED_TRACE(a.getText(i, 0).str());
            EXPECT_EQ(a.getText(i, 0).str(), b.getText(i, 0).str());
            EXPECT_EQ(a.getText(i, 1).str(), b.getText(i, 1).str());
            expectSameProband(*a.getProband(i), *b.getProband(i));
        }
    }

    std::vector<std::string> names(R_A_SimpleDB& db) {
        std::vector<std::string> out;
        for (int i = 0; i < db.getN(); ++i) out.push_back(db.getText(i, 0).str());
        return out;
    }

    // A binary database file whose records are stored in the given order.
    std::string binaryFileOf(const std::vector<std::string>& stored) {
        R_BufferOutputStream out;
        out.putByte(R_A_SimpleDB::kTypeCode);
        R_Integer(static_cast<int>(stored.size())).write(out);
        for (const std::string& name : stored) {
            R_A_SimpleDBRecord record(kb);
            record.setText(0, name.c_str());
            record.getProband().setSex(1);
            record.writeBinary(out);
        }
        return out.data();
    }

    R_File kb;
    R_TestSecurity security;  // ids "@N" without a run
    R_A_ErrorReporter reporter;
    R_TestTempDir dir;
};

bool bothForms[] = {true, false};
const char* formName(bool binary) { return binary ? "binary" : "XML"; }

}  // namespace

TEST(SortedFieldTemplate, EqualKeysKeepInsertionOrderAndOutOfRangeIsHarmless) {
    R_SortedFieldTemplate<std::pair<int, int>, IntBefore> field(2);
    int keys[] = {5, 1, 5, 3, 1, 5, 9, 0};
    for (int i = 0; i < 8; ++i) field.insert(std::make_unique<std::pair<int, int>>(keys[i], i));
    std::vector<std::pair<int, int>> expected = {{0, 7}, {1, 1}, {1, 4}, {3, 3},
                                                 {5, 0}, {5, 2}, {5, 5}, {9, 6}};
    ASSERT_EQ(field.getCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(*field.get(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(field.get(8), nullptr);
    EXPECT_EQ(field.get(-1), nullptr);
    field.remove(8);
    field.remove(-1);
    EXPECT_EQ(field.getCount(), 8);
    std::unique_ptr<std::pair<int, int>> out = field.takeOut(4);
    EXPECT_EQ(*out, std::make_pair(5, 0));
    EXPECT_EQ(field.getCount(), 7);
    EXPECT_DEATH(field.takeOut(7), "field && index >= 0 && index < count");
}

TEST_F(SimpleDBTest, NameOrderIsStableAndFindByNameMatchesExactly) {
    struct Case {
        const char* id;
        std::vector<std::string> stored;
        std::vector<std::string> order;
        std::vector<std::pair<std::string, int>> finds;
    };
    const std::vector<Case> cases = {
        {"equal-names-keep-stored-order",
         {"anna", "Bert", "ANNA"},
         {"anna", "ANNA", "Bert"},
         {{"Anna", -1}, {"ANNA", 1}, {"anna", 0}, {"Bert", 2}, {"bert", -1}}},
        {"duplicates-all-kept", {"Eva", "Eva", "eva"}, {"Eva", "Eva", "eva"}, {{"Eva", 0}, {"eva", 2}}},
        {"empty-and-prefix-first", {"ab", "", "a"}, {"", "a", "ab"}, {{"", 0}, {"a", 1}, {"x", -1}}},
        // Letters are lowered before comparing, so '_' (0x5F) comes before z.
        {"underscore-before-letters", {"aZ", "a_", "a["}, {"a[", "a_", "aZ"}, {}},
        // Czech order: c, č, d; h, ch, i; s, š; z, ž; other accents sort with
        // their letter and, where the names are otherwise equal, after it.
        {"czech-order",
         {kCzechName, "Zuzana", "Sova", "Chalupa", "Hrub\xFD", "\xC8" "apek", "Cyril", "\xCF\xE1" "bl\xEDk",
          "Dana", "\x8E" "aneta", "Zden\xECk", "\xC8" "ERN\xDD", "\xE8" "ern\xFD", "Ivan"},
         {"Cyril", "\xC8" "apek", "\xC8" "ERN\xDD", "\xE8" "ern\xFD", "\xCF\xE1" "bl\xEDk", "Dana",
          "Hrub\xFD", "Chalupa", "Ivan", "Sova", kCzechName, "Zden\xECk", "Zuzana", "\x8E" "aneta"},
         {{kCzechName, 10}}},
        {"accent-after-its-letter-when-otherwise-equal",
         {"\xCF" "ana", "Dana", "Dan\xE1", "Danb"},
         {"Dana", "Dan\xE1", "\xCF" "ana", "Danb"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("order.dat"), binaryFileOf(c.stored));
        auto db = open("order.dat", true);
        ASSERT_TRUE(db->isLoadComplete()) << reporter.getText();
        EXPECT_EQ(names(*db), c.order);
        for (const auto& [text, index] : c.finds) EXPECT_EQ(db->findByName(text.c_str()), index) << text;

        // Adding the same names one by one in the stored order gives the same order.
        auto added = open("order-added.dat", true);
        for (const std::string& name : c.stored) add(*added, name.c_str());
        EXPECT_EQ(names(*added), c.order);
    }
}

TEST_F(SimpleDBTest, RenamingMovesTheRecordAndReturnsItsNewPlace) {
    auto db = open("rename.dat", true);
    for (const char* name : {"Adam", "Bara", "Cyril"}) add(*db, name);
    int index = 0;
    db->setText(index, 0, "Zuzana");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(names(*db), (std::vector<std::string>{"Bara", "Cyril", "Zuzana"}));
    index = 1;
    db->setText(index, 1, "jen komentar");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(db->getText(1, 1).str(), "jen komentar");
    index = 3;
    db->setText(index, 0, "Nikdo");  // out of range: nothing happens
    EXPECT_EQ(index, 3);
    EXPECT_EQ(db->getN(), 3);
    EXPECT_EQ(db->getText(3, 0).str(), "");
    EXPECT_EQ(db->getProband(3), nullptr);
    EXPECT_DEATH(db->getText(0, 2), "typ >= 0 && typ < R_A_Database::_textCount");
}

TEST_F(SimpleDBTest, GetIndexAcceptsOnlyIdTextsOfExistingRecords) {
    auto db = open("ids.dat", true);
    for (const char* name : {"A", "B", "C"}) add(*db, name);
    struct Case {
        const char* text;
        int index;
    } cases[] = {{"@0", 0},   {"@2", 2},   {"@3", -1}, {"3", -1}, {"@", -1},
                 {"@-1", -1}, {"@2x", -1}, {"@ 1", -1}, {"", -1}, {"@99999999999", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db->getIndex(c.text, "any"), c.index);
    }
    char buffer[R_A_Security::kIdTextSize];
    db->getIdText(2, "any", buffer);
    EXPECT_STREQ(buffer, "@2");
    EXPECT_EQ(db->getIndex(buffer, "any"), 2);
    db->getIdText(3, "any", buffer);
    EXPECT_STREQ(buffer, "") << "no record, no id";

    DenyingSecurity denying;
    R_A_SimpleDB closed(denying, kb, dir.file("ids.dat"), true, &reporter);
    closed.getIdText(0, "any", buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(closed.getIndex("@0", "any"), -1);
}

// An id names the same record through additions, renames and deletions, or
// none at all; never another record.
TEST_F(SimpleDBTest, AnIdNamesItsRecordWhateverChangesOrNone) {
    auto db = open("keys.dat", true);
    for (const char* name : {"Bara", "Cyril", "Dana"}) add(*db, name);
    char cyril[R_A_Security::kIdTextSize];
    db->getIdText(db->findByName("Cyril"), "any", cyril);
    auto named = [&](const char* id) {
        int i = db->getIndex(id, "any");
        return i < 0 ? std::string("-") : db->getText(i, 0).str();
    };
    add(*db, "Adam");  // sorts before: every position moves
    EXPECT_EQ(named(cyril), "Cyril");
    int index = db->findByName("Cyril");
    db->setText(index, 0, "Zuzana");
    EXPECT_EQ(named(cyril), "Zuzana");
    ASSERT_TRUE(db->removeRecord(db->findByName("Zuzana")));
    EXPECT_EQ(named(cyril), "-");
    add(*db, "Cyril");  // a new record gets a new id
    EXPECT_EQ(named(cyril), "-");
    char adam[R_A_Security::kIdTextSize];
    db->getIdText(db->findByName("Adam"), "any", adam);
    EXPECT_EQ(named(adam), "Adam");

    // Another run of the program (another codec) knows none of these ids.
    R_TestSecurity run1(1), run2(2);
    auto first = std::make_unique<R_A_SimpleDB>(run1, kb, dir.file("keys.dat"), true, &reporter);
    char id[R_A_Security::kIdTextSize];
    first->getIdText(0, "any", id);
    EXPECT_EQ(first->getIndex(id, "any"), 0);
    auto second = std::make_unique<R_A_SimpleDB>(run2, kb, dir.file("keys.dat"), true, &reporter);
    EXPECT_EQ(second->getIndex(id, "any"), -1) << id;
}

TEST_F(SimpleDBTest, SelectMatchesNameOrCommentAndAnEmptyTextSelectsAll) {
    auto db = open("select.dat", true);
    add(*db, "Anna Mala", 1, "");
    add(*db, "Petr", 0, "bratr anny");
    add(*db, "", 2, "");  // a record with no texts
    add(*db, "Ota", 0, "");
    struct Case {
        const char* id;
        const char* text;
        std::vector<bool> selected;  // in name order: "", Anna Mala, Ota, Petr
    } cases[] = {
        {"none-given", nullptr, {true, true, true, true}},
        // A user who clears the search box expects to see every child again.
        {"empty-text", "", {true, true, true, true}},
        {"name-or-comment-without-case", "aNN", {false, true, false, true}},
        {"comment", "bratr", {false, false, false, true}},
        {"no-match", "xyz", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        db->select(c.text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(db->isSelected(i), c.selected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(db->getSelectedCount(),
                  static_cast<int>(std::count(c.selected.begin(), c.selected.end(), true)));
    }
    EXPECT_FALSE(db->isSelected(4));
    db->select("a");
    db->setSelected(2, false);
    db->removeBySelection(true);
    EXPECT_EQ(names(*db), (std::vector<std::string>{"", "Ota"}));
    EXPECT_DEATH(db->setSelected(2, true), "index >= 0 && index < getN\\(\\)");
}

// The selection count is kept rather than counted: it must follow every
// operation that selects, adds, renames or removes records, and a search must
// see a name changed since the last one.
TEST_F(SimpleDBTest, SelectionCountAndSearchFollowEveryChange) {
    auto db = open("count.dat", true);
    auto counted = [&] {
        int n = 0;
        for (int i = 0; i < db->getN(); ++i) n += db->isSelected(i) ? 1 : 0;
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        int selected;
    };
    const Step steps[] = {
        {"empty", [] {}, 0},
        {"add three", [&] { add(*db, "Adam"); add(*db, "Bara"); add(*db, "Cyril"); }, 0},
        {"all", [&] { db->select(nullptr); }, 3},
        {"add one more", [&] { add(*db, "Dana"); }, 3},
        {"all again", [&] { db->select(""); }, 4},
        {"search", [&] { db->select("A"); }, 3},
        {"rename out of the search", [&] { int i = 0; db->setText(i, 0, "Zikmund"); db->select("a"); }, 2},
        {"rename into the search", [&] { int i = db->findByName("Cyril"); db->setText(i, 1, "\xC8" "APEK"); db->select("\xE8" "ap"); }, 1},
        {"deselect one", [&] { db->select(nullptr); db->setSelected(0, false); db->setSelected(0, false); }, 3},
        {"select it again", [&] { db->setSelected(0, true); db->setSelected(0, true); }, 4},
        {"remove a selected one", [&] { db->removeRecord(1); }, 3},
        {"remove the selected", [&] { db->select("dana"); db->removeBySelection(true); }, 0},
        {"all that are left", [&] { db->select(nullptr); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(db->getSelectedCount(), step.selected);
        EXPECT_EQ(counted(), step.selected);
    }
    // A reload starts with nothing selected.
    ASSERT_TRUE(db->save());
    auto again = open("count.dat", true);
    EXPECT_EQ(again->getSelectedCount(), 0);
    again->select("zik");
    EXPECT_EQ(again->getSelectedCount(), 1);
}

TEST_F(SimpleDBTest, BothFormsSaveAndReloadEveryRecordWhole) {
    for (bool binary : bothForms) {
        SCOPED_TRACE(formName(binary));
        std::string file = binary ? "round.dat" : "round.xml";
        auto db = open(file, binary);
        fill(*db);
        ASSERT_TRUE(db->save()) << reporter.getText();
        std::string first = readWholeFile(dir.file(file));

        // The file is read by the next program, once this one has ended.
        auto expected = open("expected" + file, binary);
        fill(*expected);
        db.reset();
        auto back = open(file, binary);
        ASSERT_TRUE(back->isLoadComplete()) << reporter.getText();
        EXPECT_EQ(reporter.getText(), "");
        expectSameDatabase(*expected, *back);
        EXPECT_EQ(back->getProband(back->findByName("Bez pohlavi"))->getSex(), 2);

        // A second save of what was read writes the same bytes.
        ASSERT_TRUE(back->save());
        EXPECT_EQ(readWholeFile(dir.file(file)), first);
    }
}

TEST_F(SimpleDBTest, ValuesTheKnowledgeBaseCannotTakeSurviveAnUnrelatedChangeByteForByte) {
    // A child stored under another knowledge base: a variable this one does
    // not know (BIRTH_WEIGHT, EXTRA) and values outside its valid ranges
    // (MOTHER_HEIGHT 250, HEIGHT 300).
    R_BufferOutputStream proband;
    proband.putByte(R_Proband::kTypeCode);
    R_String("").write(proband);
    R_Date().write(proband);
    R_Integer(1).write(proband);
    R_Integer(2).write(proband);
    R_String("MOTHER_HEIGHT").write(proband);
    R_String("BIRTH_WEIGHT").write(proband);
    R_Number(250.0).write(proband);
    R_Number(9.5).write(proband);
    R_Integer(1).write(proband);
    R_Integer(3).write(proband);
    for (const char* name : {"HEIGHT", "WEIGHT", "EXTRA"}) R_String(name).write(proband);
    R_Number(3.0).write(proband);
    R_Date().write(proband);
    R_String("").write(proband);
    for (double value : {300.0, 14.5, 7.25}) R_Number(value).write(proband);
    R_BufferOutputStream binary;
    binary.putByte(R_A_SimpleDB::kTypeCode);
    R_Integer(1).write(binary);
    binary.putByte(R_A_SimpleDBRecord::kTypeCode);
    R_String("Kept").write(binary);
    R_String("").write(binary);
    const std::string files[] = {
        binary.data() + proband.data(),
        "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
        "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n<p_database><p_record><p_name>Kept</p_name>"
        "<p_comment></p_comment><proband><info sex=\"male\"/><data><val var=\"MOTHER_HEIGHT\">250</val>"
        "<val var=\"BIRTH_WEIGHT\">9.5</val><record age=\"3\"><val var=\"HEIGHT\">300</val>"
        "<val var=\"WEIGHT\">14.5</val><val var=\"EXTRA\">7.25</val></record></data></proband></p_record>"
        "</p_database>\n",
    };
    // The kept values as the binary form writes them.
    auto keptBytes = [](const R_Proband& p) {
        R_BufferOutputStream out;
        for (const R_KeptValues::Entry& e : p.getKeptAnamnestic().entries()) {
            e.name.write(out);
            e.value.write(out);
        }
        for (int r = 0; r < p.getRecordCount(); ++r)
            for (const R_KeptValues::Entry& e : p.getKeptFollowed(r).entries()) {
                e.name.write(out);
                e.value.write(out);
            }
        return out.data();
    };
    for (bool binaryForm : bothForms) {
        SCOPED_TRACE(formName(binaryForm));
        std::string file = binaryForm ? "kept.dat" : "kept.xml";
        writeWholeFile(dir.file(file), files[binaryForm ? 0 : 1]);
        std::string before;
        {
            auto db = open(file, binaryForm);
            ASSERT_TRUE(db->isLoadComplete()) << reporter.getText();
            EXPECT_EQ(db->getKeptCount(), 4);
            const R_Proband& p = *db->getProband(db->findByName("Kept"));
            EXPECT_FALSE(p.getAnamnesticValue(0).isDefined());
            EXPECT_FALSE(p.getFollowedValue(0, 0).isDefined());
            EXPECT_TRUE(p.getFollowedValue(0, 1).equals(14.5));
            before = keptBytes(p);
            add(*db, "Another child", 1);  // the unrelated change
            ASSERT_TRUE(db->save());
        }
        auto back = open(file, binaryForm);
        ASSERT_TRUE(back->isLoadComplete()) << reporter.getText();
        EXPECT_EQ(back->getN(), 2);
        EXPECT_EQ(back->getKeptCount(), 4);
        EXPECT_EQ(keptBytes(*back->getProband(back->findByName("Kept"))), before);
    }
    EXPECT_EQ(reporter.getText(), "");
}

TEST_F(SimpleDBTest, XmlFileStartsWithTheDeclarationAndTheDocumentType) {
    auto db = open("db.xml", false);
    fill(*db);
    ASSERT_TRUE(db->save());
    std::string text = readWholeFile(dir.file("db.xml"));
    EXPECT_EQ(text.substr(0, text.find("<p_database>")),
              "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\r\n"
              "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\r\n");
    // The child without sex is written whole: its date of birth and visits.
    size_t at = text.find("Bez pohlavi");
    ASSERT_NE(at, std::string::npos);
    std::string child = text.substr(at, text.find("</p_record>", at) - at);
    EXPECT_NE(child.find("dob=\"1.1.2010\""), std::string::npos) << child;
    EXPECT_NE(child.find("<record"), std::string::npos) << child;
}

// The XML form kept six significant digits: values with seven decimals came
// back changed after a save and a restart (and so did their SD scores).
TEST_F(SimpleDBTest, BothFormsKeepEveryDigitOfEveryValue) {
    for (bool binary : bothForms) {
        SCOPED_TRACE(formName(binary));
        std::string file = binary ? "digits.dat" : "digits.xml";
        auto db = open(file, binary);
        R_Proband& child = *db->getProband(add(*db, "Presna", 1));
        child.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.1234567));
        int first = child.addRecord(R_Number(5.0123457), R_Date());
        child.setFollowedValue(first, "HEIGHT", R_Number(110.1234567));
        child.setFollowedValue(first, "WEIGHT", R_Number(23.2812345));
        int second = child.addRecord(R_Number(6.25), R_Date());
        child.setFollowedValue(second, "HEIGHT", R_Number(100.0 / 3.0));
        child.setFollowedValue(second, "WEIGHT", R_Number(0.1 + 0.2));
        ASSERT_TRUE(db->save());
        db.reset();

        auto back = open(file, binary);
        ASSERT_EQ(back->getN(), 1);
        const R_Proband& read = *back->getProband(0);
        R_Number mother, height, weight;
        read.getAnamnesticValue("MOTHER_HEIGHT", mother);
        EXPECT_EQ(mother.get(), 165.1234567);
        ASSERT_EQ(read.getRecordCount(), 2);
        EXPECT_EQ(read.getRecordAge(0).get(), 5.0123457);
        read.getFollowedValue(0, "HEIGHT", height);
        read.getFollowedValue(0, "WEIGHT", weight);
        EXPECT_EQ(height.get(), 110.1234567);
        EXPECT_EQ(weight.get(), 23.2812345);
        read.getFollowedValue(1, "HEIGHT", height);
        read.getFollowedValue(1, "WEIGHT", weight);
        EXPECT_EQ(height.get(), 100.0 / 3.0);
        EXPECT_EQ(weight.get(), 0.1 + 0.2);
    }
}

// A database written in UTF-8 (by hand or another tool) reads into the
// system's texts and is saved again in its usual Windows-1250 form; one in
// an encoding that cannot be read, or naming a character that Windows-1250
// lacks, loads nothing garbled and is never saved over.
TEST_F(SimpleDBTest, XmlFileInUtf8ReadsItsCzechNamesAndWhatCannotBeKeptIsRefused) {
    writeWholeFile(dir.file("utf8.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n"
                   "<p_database><p_record><p_name>\xC5\xA0ilhav\xC3\xBD</p_name><p_comment>\xC5\xBD"
                   "ofie \xC4\x8C\xC3\xAD\xC5\xBEkov\xC3\xA1</p_comment><proband><info sex=\"male\"/><data/>"
                   "</proband></p_record></p_database>\n");
    auto db = open("utf8.xml", false);
    ASSERT_TRUE(db->isLoadComplete()) << reporter.getText();
    ASSERT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getText(0, 0).str(), kCzechName);
    EXPECT_EQ(db->getText(0, 1).str(), kCzechName2);
    ASSERT_TRUE(db->save());
    std::string saved = readWholeFile(dir.file("utf8.xml"));
    EXPECT_EQ(saved.rfind("<?xml version='1.0' encoding=\"Windows-1250\"", 0), 0u) << saved;
    EXPECT_NE(saved.find(kCzechName), std::string::npos) << saved;

    // A database in an encoding that cannot be read loads nothing and is
    // never saved over.
    const std::string header = "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
                               "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n";
    struct Case {
        const char* id;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-CZ\"?>\n<p_database/>\n",
         "encoding \"EBCDIC-CZ\" cannot be read"},
        {"reference in a visit's comment",
         header + "<p_database><p_record><p_name>Nguyen</p_name><proband><info sex=\"male\"/><data>"
                  "<record age=\"1\" comment=\"Nguy&#7877;n\"/></data></proband></p_record></p_database>\n",
         "character U+1EC5 has no form in Windows-1250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("refused.xml"), c.bytes);
        R_A_ErrorReporter messages;
        R_A_SimpleDB refused(security, kb, dir.file("refused.xml"), false, &messages);
        EXPECT_FALSE(refused.isLoadComplete());
        EXPECT_EQ(refused.getN(), 0);
        EXPECT_NE(messages.getText().find(c.message), std::string::npos) << messages.getText();
        EXPECT_FALSE(refused.save());
        EXPECT_EQ(readWholeFile(dir.file("refused.xml")), c.bytes);
    }
}

// A value without its variable names nothing it could be kept under: the
// load says so, naming the child, before any save leaves it out; a child
// whose values all name their variable gets no such line.
TEST_F(SimpleDBTest, AValueWithoutItsVariableIsSaidAtLoad) {
    writeWholeFile(dir.file("unnamed.xml"),
                   "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
                   "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n<p_database>\n"
                   "<p_record><p_name>Anna</p_name><p_comment/><proband><info sex=\"female\"/><data>"
                   "<val var=\"MOTHER_HEIGHT\">165</val><record age=\"1\"><val var=\"HEIGHT\">75</val></record>"
                   "</data></proband></p_record>\n"
                   "<p_record><p_name>Bert</p_name><p_comment/><proband><info sex=\"male\"/><data><val>12</val>"
                   "<record age=\"1\"><val>3</val><val var=\"HEIGHT\">75</val></record></data></proband></p_record>\n"
                   "</p_database>\n");
    auto db = open("unnamed.xml", false);
    EXPECT_TRUE(db->isLoadComplete());
    EXPECT_EQ(db->getN(), 2);
    EXPECT_EQ(reporter.getText(),
              "(5) record \"Bert\": 2 stored values without a variable name (\"val\" without \"var\") are left out "
              "and will not be saved\n");

    // So does a child's file.
    R_A_SimpleDBRecord record(kb);
    R_A_ErrorReporter fileReporter;
    writeWholeFile(dir.file("child.xml"),
                   "<p_record><p_name>Cyril</p_name><proband><info sex=\"male\"/><data><val>12</val></data>"
                   "</proband></p_record>");
    ASSERT_TRUE(record.loadXMLFile(dir.file("child.xml"), &fileReporter));
    EXPECT_EQ(fileReporter.getText(),
              "record \"Cyril\": 1 stored values without a variable name (\"val\" without \"var\") are left out "
              "and will not be saved\n");
}

TEST_F(SimpleDBTest, XmlFileIsWellFormedForXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
    auto db = open("lint.xml", false);
    fill(*db);
    ASSERT_TRUE(db->save());
    std::string command = "xmllint --noout '" + dir.file("lint.xml") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readWholeFile(dir.file("lint.xml"));
}

TEST_F(SimpleDBTest, EmptyProbandElementsLoadAsEmptyProbands) {
    const char* forms[] = {"<proband></proband>", "<proband/>", "<proband>\r\n      </proband>",
                           "<proband>ab</proband>", "<proband>\n\t \n</proband>"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        writeWholeFile(
            dir.file("empty.xml"),
            std::string("<?xml version='1.0'?>\r\n<p_database>\r\n <p_record>\r\n  <p_name>Prazdny</p_name>"
                        "<p_comment>x</p_comment>") +
                form + "</p_record>\r\n</p_database>\r\n");
        auto db = open("empty.xml", false);
        EXPECT_TRUE(db->isLoadComplete()) << reporter.getText();
        ASSERT_EQ(db->getN(), 1);
        EXPECT_EQ(db->getText(0, 0).str(), "Prazdny");
        EXPECT_EQ(db->getProband(0)->getRecordCount(), 0);
        EXPECT_FALSE(db->getProband(0)->isSexDefined());
    }

    // The writer's own form of an empty element, CR LF and indentation included.
    {
        R_XMLTextOutputFile out(dir.file("written.xml"));
        out.openTag("p_database");
        out.endOpenTag();
        out.openTag("p_record");
        out.endOpenTag();
        for (const char* name : {"p_name", "p_comment", "proband"}) {
            out.openTag(name);
            out.endOpenTag();
            out.closeTag(name);
        }
        out.closeTag("p_record");
        out.closeTag("p_database");
        ASSERT_TRUE(out.commit());
    }
    auto db = open("written.xml", false);
    EXPECT_TRUE(db->isLoadComplete()) << reporter.getText();
    EXPECT_EQ(db->getN(), 1);
}

TEST_F(SimpleDBTest, BadXmlRecordKeepsTheOthersAndBlocksSaving) {
    std::string text =
        "<?xml version='1.0'?>\r\n<p_database>\r\n"
        "<p_record><p_name>Dobry</p_name><p_comment/><proband><info "
        "sex=\"male\"/><data/></proband></p_record>\r\n"
        "<p_record><p_name>Spatny</p_name><p_comment/><proband><info sex=\"male\"/>"
        "<data><record comment=\"bez data\"></record></data></proband></p_record>\r\n"
        "<p_record><p_name>Dalsi</p_name><p_comment/><proband><info "
        "sex=\"female\"/><data/></proband></p_record>\r\n"
        "</p_database>\r\n";
    writeWholeFile(dir.file("bad.xml"), text);
    auto db = open("bad.xml", false);
    EXPECT_FALSE(db->isLoadComplete());
    EXPECT_EQ(names(*db), (std::vector<std::string>{"Dalsi", "Dobry"}));
    // The proband's own reader reports nothing; the record and the database do.
    for (const char* message :
         {"data error closing block </proband>: wrong proband data", "Error while processing database record.",
          "data error closing block </p_record>: error while reading record", "Error while processing database."}) {
        EXPECT_NE(reporter.getText().find(message), std::string::npos) << message << "\n"
                                                                       << reporter.getText();
    }
    EXPECT_FALSE(db->save());
    EXPECT_FALSE(db->removeRecord(0));
    EXPECT_NE(reporter.getText().find("was not saved: it did not load completely."), std::string::npos);
    EXPECT_EQ(readWholeFile(dir.file("bad.xml")), text);
}

TEST_F(SimpleDBTest, TruncatedBinaryFileKeepsTheRecordsBeforeTheDamageAndIsNeverSavedOver) {
    auto db = open("whole.dat", true);
    fill(*db);
    ASSERT_TRUE(db->save());
    const std::string whole = readWholeFile(dir.file("whole.dat"));
    // Where each record ends in the file.
    std::vector<size_t> ends;
    {
        R_BufferOutputStream out;
        out.putByte(R_A_SimpleDB::kTypeCode);
        R_Integer(db->getN()).write(out);
        for (int i = 0; i < db->getN(); ++i) {
            R_A_SimpleDBRecord record(kb);
            record.setText(0, db->getText(i, 0).c_str());
            record.setText(1, db->getText(i, 1).c_str());
            record.getProband().assign(*db->getProband(i));
            record.writeBinary(out);
            ends.push_back(out.getLength());
        }
        ASSERT_EQ(out.data(), whole);
    }
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::string damaged = whole.substr(0, length);
        // A new file each time: rewriting a truncated file in place waits for the disk.
        std::filesystem::remove(dir.file("cut.dat"));
        writeWholeFile(dir.file("cut.dat"), damaged);
        auto cut = open("cut.dat", true);
        if (length == 0) {  // an empty file: nothing to lose
            EXPECT_TRUE(cut->isLoadComplete());
            continue;
        }
        EXPECT_FALSE(cut->isLoadComplete());
        size_t complete = 0;
        while (complete < ends.size() && ends[complete] <= length) ++complete;
        ASSERT_GE(cut->getN(), static_cast<int>(complete));
        ASSERT_LE(cut->getN(), static_cast<int>(complete) + 1);
        for (size_t i = 0; i < complete; ++i) {
            int at = cut->findByName(db->getText(static_cast<int>(i), 0).c_str());
            ASSERT_GE(at, 0);
            expectSameProband(*db->getProband(static_cast<int>(i)), *cut->getProband(at));
        }
        EXPECT_FALSE(cut->save());
        cut->addRecord(0);
        EXPECT_FALSE(cut->removeRecord(0));
        ASSERT_EQ(readWholeFile(dir.file("cut.dat")), damaged);
    }
}

TEST_F(SimpleDBTest, DamagedBinaryFilesFailCleanly) {
    std::string good = binaryFileOf({"Adam", "Bara"});
    auto withCount = [&](int count) {
        R_BufferOutputStream out;
        R_Integer(count).write(out);
        return good.substr(0, 1) + out.data() + good.substr(1 + out.data().size());
    };
    struct Case {
        const char* id;
        std::string bytes;
        int records;
    } cases[] = {
        {"huge-count", withCount(0x7FFFFFFF), 2},
        {"negative-count", withCount(-5), 0},
        {"count-too-small", withCount(1), 1},
        {"trailing-bytes", good + "x", 2},
        {"wrong-file-code", "\x50" + good.substr(1), 0},
        {"wrong-record-code", good.substr(0, 6) + "\x51" + good.substr(7), 0},
        {"huge-name-length", good.substr(0, 8) + "\xFF\xFF" + good.substr(10), 0},
        {"not-a-database", "<j2002></j2002>", 0},
    };
    ASSERT_EQ(static_cast<unsigned char>(good[6]), R_A_SimpleDBRecord::kTypeCode);
    ASSERT_EQ(static_cast<unsigned char>(good[7]), 1);  // text code of the name
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("damaged.dat"), c.bytes);
        auto db = open("damaged.dat", true);
        EXPECT_FALSE(db->isLoadComplete());
        EXPECT_EQ(db->getN(), c.records);
        EXPECT_FALSE(db->save());
        EXPECT_EQ(readWholeFile(dir.file("damaged.dat")), c.bytes);
    }
}

TEST_F(SimpleDBTest, FilesThatAreNotDatabasesAreNeverSavedOver) {
    std::string knowledge = kbtest::minimalXml();
    writeWholeFile(dir.file("kb.xml"), knowledge);
    auto xml = open("kb.xml", false);
    EXPECT_FALSE(xml->isLoadComplete());
    EXPECT_FALSE(xml->save());
    EXPECT_EQ(readWholeFile(dir.file("kb.xml")), knowledge);

    std::filesystem::create_directory(dir.file("folder.dat"));
    auto folder = open("folder.dat", true);
    EXPECT_FALSE(folder->isLoadComplete());
    EXPECT_FALSE(folder->save());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.dat")));
}

TEST_F(SimpleDBTest, MissingOrEmptyFileGivesAnEmptyDatabaseThatSaves) {
    for (bool binary : bothForms) {
        SCOPED_TRACE(formName(binary));
        auto missing = open(binary ? "new.dat" : "new.xml", binary);
        EXPECT_TRUE(missing->isLoadComplete());
        EXPECT_EQ(missing->getN(), 0);
        add(*missing, "Prvni");
        ASSERT_TRUE(missing->save());
        missing.reset();
        EXPECT_EQ(open(binary ? "new.dat" : "new.xml", binary)->getN(), 1);

        writeWholeFile(dir.file("empty"), "");
        auto empty = open("empty", binary);
        EXPECT_TRUE(empty->isLoadComplete());
        EXPECT_TRUE(empty->save());
    }
    EXPECT_EQ(reporter.getText(), "");
}

TEST_F(SimpleDBTest, FailedSaveLeavesThePreviousFileByteForByte) {
    for (bool binary : bothForms) {
        SCOPED_TRACE(formName(binary));
        std::string file = binary ? "keep.dat" : "keep.xml";
        {
            auto db = open(file, binary);
            add(*db, "Puvodni", 1, "stary");
            ASSERT_TRUE(db->save());
        }
        const std::string before = readWholeFile(dir.file(file));
        auto db = open(file, binary);
        fill(*db);
        size_t full = 0;
        {
            auto probe = open("probe", binary);
            fill(*probe);
            add(*probe, "Puvodni", 1, "stary");
            ASSERT_TRUE(probe->save());
            full = readWholeFile(dir.file("probe")).size();
        }
        // Every prefix of the new file fails; the old file stays and no
        // temporary file is left behind.
        for (size_t n = 0; n < full; n += binary ? 1 : 7) {
            SCOPED_TRACE(n);
            r_test::FaultyFileSystem fs;
            fs.failWritesAfter(static_cast<long long>(n));
            ASSERT_FALSE(db->save());
            ASSERT_EQ(readWholeFile(dir.file(file)), before);
        }
        // So does every other step of the write before the rename.
        using Step = r_test::FaultyFileSystem::Step;
        for (Step step : {Step::Create, Step::Sync, Step::Close, Step::CopyPermissions, Step::Rename}) {
            SCOPED_TRACE(static_cast<int>(step));
            r_test::FaultyFileSystem fs;
            fs.fail(step, file);
            ASSERT_FALSE(db->save());
            ASSERT_EQ(readWholeFile(dir.file(file)), before);
        }
        EXPECT_NE(reporter.getText().find("could not be written; the previous file stays."),
                  std::string::npos);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(static_cast<long long>(full));
        EXPECT_TRUE(db->save());
        std::filesystem::remove(dir.file("probe"));
    }
}

TEST_F(SimpleDBTest, ChangedUntilASaveSucceeds) {
    {
        auto db = open("changed.dat", true);
        EXPECT_FALSE(db->isChanged());
        add(*db, "Anna");
        EXPECT_TRUE(db->isChanged());
        {
            r_test::FaultyFileSystem fs;
            fs.failWritesAfter(3);
            EXPECT_FALSE(db->save());
        }
        EXPECT_TRUE(db->isChanged()) << "a failed save leaves the change unwritten";
        EXPECT_TRUE(db->save());
        EXPECT_FALSE(db->isChanged());
    }
    auto db = open("changed.dat", true);
    EXPECT_FALSE(db->isChanged()) << "a load is no change";
    // Each change through the database's own operations counts.
    struct Step {
        const char* what;
        void (*change)(R_A_SimpleDB&);
    };
    const Step steps[] = {
        {"rename", [](R_A_SimpleDB& d) { int i = 0; d.setText(i, 0, "Berta"); }},
        {"comment", [](R_A_SimpleDB& d) { int i = 0; d.setText(i, 1, "x"); }},
        {"add", [](R_A_SimpleDB& d) { d.addRecord(1); }},
        {"remove selected", [](R_A_SimpleDB& d) { d.select(nullptr); d.removeBySelection(true); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(db->save());
        step.change(*db);
        EXPECT_TRUE(db->isChanged());
    }
    // Selecting is no change; removing nothing is none either.
    ASSERT_TRUE(db->save());
    db->select("nobody");
    db->removeBySelection(true);
    EXPECT_FALSE(db->isChanged());
}

// A command that waits for the user without the request lock compares the
// count before and after: every change of the content must move it, a page
// that only shows or searches must not.
TEST_F(SimpleDBTest, EveryChangeOfTheContentMovesTheChangeCountAndSelectingDoesNot) {
    auto db = open("count.dat", true);
    fill(*db);
    R_BufferOutputStream empty;  // the binary form of no records
    empty.putByte(R_A_SimpleDB::kTypeCode);
    R_Integer(0).write(empty);
    struct Step {
        const char* what;
        std::function<void(R_A_SimpleDB&)> run;
        bool changes;
    };
    const Step steps[] = {
        {"add", [](R_A_SimpleDB& d) { d.addRecord(1); }, true},
        {"rename",
         [](R_A_SimpleDB& d) {
             int i = 0;
             d.setText(i, 0, "Zdena");
         },
         true},
        {"comment",
         [](R_A_SimpleDB& d) {
             int i = 0;
             d.setText(i, 1, "x");
         },
         true},
        {"edit a child and save",
         [](R_A_SimpleDB& d) {
             d.getProband(0)->setDOB("2.2.2002");
             d.save();
         },
         true},
        {"save that fails",
         [](R_A_SimpleDB& d) {
             r_test::FaultyFileSystem fs;
             fs.failWritesAfter(0);
             d.save();
         },
         true},
        {"search and select",
         [](R_A_SimpleDB& d) {
             d.select("nikdo");
             d.select(nullptr);
             d.setSelected(0, false);
         },
         false},
        {"read",
         [](R_A_SimpleDB& d) {
             d.getProband(0);
             d.getText(0, 0);
             d.findByName("Zdena");
         },
         false},
        {"delete no selected",
         [](R_A_SimpleDB& d) {
             d.select(nullptr);
             d.removeBySelection(false);
         },
         false},
        {"delete one", [](R_A_SimpleDB& d) { d.removeRecord(0); }, true},
        {"delete the selected",
         [](R_A_SimpleDB& d) {
             d.select(nullptr);
             d.removeBySelection(true);
         },
         true},
        {"restore of no records",
         [&empty](R_A_SimpleDB& d) {
             R_BufferInputStream in(empty.data().data(), empty.data().size());
             ASSERT_TRUE(d.replaceFromBinary(in));
             ASSERT_EQ(d.getN(), 0);
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t before = db->getChangeCount();
        step.run(*db);
        EXPECT_EQ(db->getChangeCount() != before, step.changes);
    }
}

TEST_F(SimpleDBTest, SaveIntoAFolderThatIsAFileFailsAndIsReported) {
    writeWholeFile(dir.file("plain"), "x");
    auto db = open("plain/db.dat", true);
    EXPECT_TRUE(db->isLoadComplete());
    EXPECT_TRUE(db->isReadOnly());  // not even its lock file can be made
    add(*db, "Nekdo");
    EXPECT_FALSE(db->save());
    EXPECT_FALSE(db->removeRecord(0));
    EXPECT_NE(reporter.getText().find("was not saved"), std::string::npos);
    EXPECT_EQ(readWholeFile(dir.file("plain")), "x");
}

TEST_F(SimpleDBTest, RemoveRecordSavesTheDatabase) {
    auto db = open("remove.dat", true);
    for (const char* name : {"A", "B", "C"}) add(*db, name);
    EXPECT_FALSE(db->removeRecord(3));
    EXPECT_FALSE(std::filesystem::exists(dir.file("remove.dat")));
    EXPECT_TRUE(db->removeRecord(1));
    EXPECT_EQ(names(*open("remove.dat", true)), (std::vector<std::string>{"A", "C"}));
}

TEST_F(SimpleDBTest, ExternalRecordFileLoadsOneRecord) {
    R_A_SimpleDBRecord record(kb);
    writeWholeFile(
        dir.file("temp.xml"),
        "<p_record><p_name> Host </p_name><p_comment>z webu</p_comment>"
        "<proband><info sex=\"female\" dob=\"2.3.2015\"/><data>"
        "<record date=\"2.3.2016\"><val var=\"WEIGHT\">9.5</val></record></data></proband></p_record>");
    ASSERT_TRUE(record.loadXMLFile(dir.file("temp.xml"), &reporter)) << reporter.getText();
    EXPECT_EQ(record.getText(0).str(), "Host");
    EXPECT_EQ(record.getText(1).str(), "z webu");
    ASSERT_EQ(record.getProband().getRecordCount(), 1);
    EXPECT_EQ(record.getProband().getFollowedValue(0, 1).format(), "9.5");

    // The content of a "p_record" element reads the same way.
    R_A_SimpleDBRecord content(kb);
    ASSERT_TRUE(content.readXML("<p_name>Jen jmeno</p_name><p_comment/><proband/>", &reporter));
    EXPECT_EQ(content.getText(0).str(), "Jen jmeno");

    // A damaged proband, and a whole one without sex: the file does not load
    // and both the proband's and the file's failure are reported.
    for (const char* proband : {"<proband><info/><data><record></record></data></proband>",
                                "<proband><info dob=\"2.3.2015\"/><data><record date=\"2.3.2016\">"
                                "<val var=\"WEIGHT\">9.5</val></record></data></proband>"}) {
        SCOPED_TRACE(proband);
        R_A_ErrorReporter failures;
        writeWholeFile(dir.file("temp.xml"), std::string("<p_record>") + proband + "</p_record>");
        EXPECT_FALSE(record.loadXMLFile(dir.file("temp.xml"), &failures));
        EXPECT_EQ(record.getProband().getRecordCount(), 0);
        EXPECT_NE(failures.getText().find("wrong proband data"), std::string::npos) << failures.getText();
        EXPECT_NE(failures.getText().find("Error while loading external file record."), std::string::npos);
    }
}

// One writer per file: a second database object on the same file (a second
// program does the same through the same lock) shows it, but refuses to save
// over what the first acknowledged; once the first is gone, a new one writes.
TEST_F(SimpleDBTest, ASecondDatabaseOnTheSameFileIsReadOnlyUntilTheFirstIsGone) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        std::string name = binary ? "lock.dat" : "lock.xml";
        auto first = open(name, binary);
        EXPECT_FALSE(first->isReadOnly());
        add(*first, "Anna");
        ASSERT_TRUE(first->save());

        auto second = open(name, binary);
        EXPECT_TRUE(second->isReadOnly());
        EXPECT_TRUE(second->isLoadComplete());
        EXPECT_EQ(second->getN(), 1);
        add(*first, "Bert");
        ASSERT_TRUE(first->save());
        add(*second, "Cyril");
        EXPECT_FALSE(second->save());
        EXPECT_FALSE(second->removeRecord(0));
        EXPECT_NE(reporter.getText().find("another program has it open"), std::string::npos);
        second.reset();

        auto check = open(name, binary);  // still read only: the first holds the file
        EXPECT_TRUE(check->isReadOnly());
        EXPECT_EQ(check->getN(), 2);
        check.reset();
        first.reset();
        auto next = open(name, binary);
        EXPECT_FALSE(next->isReadOnly());
        ASSERT_EQ(next->getN(), 2);
        EXPECT_EQ(next->getText(0, 0).str(), "Anna");
        EXPECT_EQ(next->getText(1, 0).str(), "Bert");
        EXPECT_TRUE(next->save());
    }
}

// A database in a folder without write access is read only, whether or not
// a lock file is there to be taken: no change could be saved, so none is
// accepted. Root may write anywhere, so as root the folder and its files
// become nobody's and this thread opens them with nobody's file rights.
TEST_F(SimpleDBTest, ADatabaseInAFolderThatCannotBeWrittenIsReadOnly) {
    namespace fs = std::filesystem;
    for (bool lockFileThere : {false, true}) {
        SCOPED_TRACE(lockFileThere ? "with a lock file" : "without a lock file");
        std::string folder = dir.file(lockFileThere ? "ro-lock" : "ro");
        fs::create_directory(folder);
        std::string file = folder + "/db.dat";
        {
            auto db = open(fs::path(folder).filename().string() + "/db.dat", true);
            add(*db, "Anna");
            ASSERT_TRUE(db->save());
        }
        std::string lockFile = R_A_SimpleDB::lockFileFor(file);
        if (lockFileThere) writeWholeFile(lockFile, "");  // as a killed program leaves it
        const std::string bytes = readWholeFile(file);
        r_test::OtherUser user;
        std::string cannot = lockFileThere ? user.prepare(dir.path(), {folder, file, lockFile})
                                           : user.prepare(dir.path(), {folder, file});
        if (!cannot.empty()) GTEST_SKIP() << cannot;
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (!user.isOther() && ::access(folder.c_str(), W_OK) == 0) {
            fs::permissions(folder, fs::perms::owner_all);
            GTEST_SKIP() << "running with rights that ignore permissions";
        }
        if (!user.enter()) {
            fs::permissions(folder, fs::perms::owner_all);
            GTEST_SKIP() << "cannot take the file-system identity of \"nobody\" here";
        }
        auto db = std::make_unique<R_A_SimpleDB>(security, kb, file, true, &reporter);
        add(*db, "Bert");
        EXPECT_FALSE(db->checkWritable());
        EXPECT_FALSE(db->save());
        user.leave();
        EXPECT_EQ(db->access(), R_A_Database::Access::NotSavable);
        EXPECT_EQ(db->getN(), 2) << reporter.getText();
        EXPECT_NE(reporter.getText().find("no file can be written in its folder"), std::string::npos)
            << reporter.getText();
        EXPECT_EQ(fs::exists(lockFile), lockFileThere);
        db.reset();
        EXPECT_EQ(readWholeFile(file), bytes);
        fs::permissions(folder, fs::perms::owner_all);
    }
}

// The same for a folder that takes the lock file but no temporary file of a
// save (whatever the cause): the first step of a save is tried at the start.
TEST_F(SimpleDBTest, ADatabaseWhoseSaveCannotBeginOpensReadOnly) {
    {
        auto db = open("db.dat", true);
        add(*db, "Anna");
        ASSERT_TRUE(db->save());
    }
    r_test::FaultyFileSystem fs;
    fs.fail(r_test::FaultyFileSystem::Step::Create, "db.dat.tmp-");
    auto db = open("db.dat", true);
    EXPECT_EQ(db->access(), R_A_Database::Access::NotSavable);
    EXPECT_EQ(db->getN(), 1);
    fs.heal();
    EXPECT_FALSE(db->save());
}

// Every name that leads to the file through symbolic links gives the one
// lock file, a link to a file not made yet too: the second database is read
// only, and the first one's save replaces the file, never the link.
TEST_F(SimpleDBTest, EveryLinkToTheFileLeadsToItsOneLock) {
    namespace fs = std::filesystem;
    struct Case {
        const char* id;
        const char* link;    // made in the case's folder, leading to "real"
        const char* second;  // the name the second database opens
        bool fileMade;       // the database file exists before the links
    };
    const Case cases[] = {
        {"link to the file", "other.dat", "other.dat", true},
        {"link to a file not made yet", "other.dat", "other.dat", false},
        {"path through a linked folder", "folder", "folder/db.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string folder = dir.file(std::string("links-") + std::to_string(&c - cases));
        fs::create_directories(folder + "/real");
        std::string file = folder + "/real/db.dat";
        if (c.fileMade) {
            auto db = std::make_unique<R_A_SimpleDB>(security, kb, file, true, &reporter);
            add(*db, "Anna");
            ASSERT_TRUE(db->save());
        }
        std::string target = std::string(c.link) == "folder" ? folder + "/real" : file;
        fs::create_symlink(target, folder + "/" + c.link);

        auto first = std::make_unique<R_A_SimpleDB>(security, kb, file, true, &reporter);
        auto second = std::make_unique<R_A_SimpleDB>(security, kb, folder + "/" + c.second, true, &reporter);
        EXPECT_FALSE(first->isReadOnly());
        EXPECT_EQ(second->access(), R_A_Database::Access::OpenElsewhere);
        add(*first, "Bert");
        EXPECT_TRUE(first->save());
        add(*second, "Cyril");
        EXPECT_FALSE(second->save());
        second.reset();
        first.reset();
        EXPECT_TRUE(fs::is_symlink(folder + "/" + c.link));
        auto again = std::make_unique<R_A_SimpleDB>(security, kb, folder + "/" + c.second, true, &reporter);
        EXPECT_FALSE(again->isReadOnly());
        EXPECT_EQ(names(*again),
                  c.fileMade ? (std::vector<std::string>{"Anna", "Bert"}) : std::vector<std::string>{"Bert"});
    }
}

// A hard link is a second name that a save (a new file renamed over one
// name) would split off with the old records: a database with one opens read
// only under either name, and one that gets it while open saves no more.
TEST_F(SimpleDBTest, AFileWithASecondNameIsNeverSplit) {
    namespace fs = std::filesystem;
    {
        auto db = open("db.dat", true);
        add(*db, "Anna");
        ASSERT_TRUE(db->save());
    }
    auto open = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("db.dat"), true, &reporter);
    fs::create_hard_link(dir.file("db.dat"), dir.file("second.dat"));
    const std::string bytes = readWholeFile(dir.file("db.dat"));
    add(*open, "Bert");
    EXPECT_FALSE(open->checkWritable());
    EXPECT_FALSE(open->save());
    EXPECT_EQ(open->access(), R_A_Database::Access::SecondName);
    EXPECT_NE(reporter.getText().find("second name (a hard link)"), std::string::npos) << reporter.getText();
    open.reset();

    for (const char* name : {"db.dat", "second.dat"}) {
        SCOPED_TRACE(name);
        auto db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file(name), true, &reporter);
        EXPECT_EQ(db->access(), R_A_Database::Access::SecondName);
        EXPECT_EQ(names(*db), std::vector<std::string>{"Anna"});
        add(*db, "Cyril");
        EXPECT_FALSE(db->save());
    }
    EXPECT_TRUE(fs::equivalent(dir.file("db.dat"), dir.file("second.dat")));
    EXPECT_EQ(readWholeFile(dir.file("db.dat")), bytes);
}

// Before each change and save the lock must still stand under its name and
// the file must be the version this database last read or wrote; whatever
// removed or replaced either (a clean-up tool, a sync client, the user), the
// database saves nothing more, for good: another program may hold the
// database now, and its changes must not be saved over.
TEST_F(SimpleDBTest, ADatabaseWhoseLockOrFileWasLostSavesNothingMore) {
    namespace fs = std::filesystem;
    struct Case {
        const char* id;
        std::function<void(const std::string& file, const std::string& lockFile)> disturb;
    };
    auto replace = [](const std::string& path, const std::string& bytes) {
        writeWholeFile(path + ".new", bytes);
        fs::rename(path + ".new", path);
    };
    const Case cases[] = {
        {"lock file removed", [](const std::string&, const std::string& lock) { fs::remove(lock); }},
        {"lock file replaced", [&](const std::string&, const std::string& lock) { replace(lock, ""); }},
        {"file replaced by the same bytes",
         [&](const std::string& file, const std::string&) { replace(file, readWholeFile(file)); }},
        {"file written in place",
         [](const std::string& file, const std::string&) {
             std::FILE* f = std::fopen(file.c_str(), "ab");
             std::fputc('x', f);
             std::fclose(f);
         }},
        {"file removed", [](const std::string& file, const std::string&) { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string file = dir.file(std::string("lost-") + std::to_string(&c - cases) + ".dat");
        std::string lockFile = R_A_SimpleDB::lockFileFor(file);
        auto db = std::make_unique<R_A_SimpleDB>(security, kb, file, true, &reporter);
        add(*db, "Anna");
        ASSERT_TRUE(db->save());
        ASSERT_TRUE(db->checkWritable());
        c.disturb(file, lockFile);
        const std::string bytes = readWholeFile(file);
        const bool existed = fs::exists(file);
        EXPECT_FALSE(db->checkWritable());
        EXPECT_EQ(db->access(), R_A_Database::Access::Lost);
        add(*db, "Bert");
        EXPECT_FALSE(db->save());
        EXPECT_FALSE(db->removeRecord(0));
        EXPECT_EQ(fs::exists(file), existed);
        EXPECT_EQ(readWholeFile(file), bytes);
        EXPECT_NE(reporter.getText().find("read only from now on"), std::string::npos) << reporter.getText();
        db.reset();
        EXPECT_EQ(readWholeFile(file), bytes);
    }
}

// The lock file of a database that lost it is another program's by then: it
// stays when the database goes, so that a third finds the second's lock.
TEST_F(SimpleDBTest, ALockFileIsRemovedAtTheEndOnlyWhileItIsStillTheDatabasesOwn) {
    namespace fs = std::filesystem;
    std::string lockFile = R_A_SimpleDB::lockFileFor(dir.file("db.dat"));
    auto first = open("db.dat", true);
    add(*first, "Anna");
    ASSERT_TRUE(first->save());
    fs::remove(lockFile);
    auto second = open("db.dat", true);
    ASSERT_FALSE(second->isReadOnly());
    first.reset();
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_EQ(open("db.dat", true)->access(), R_A_Database::Access::OpenElsewhere);
    add(*second, "Bert");
    EXPECT_TRUE(second->save());
    second.reset();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ(names(*open("db.dat", true)), (std::vector<std::string>{"Anna", "Bert"}));
}

// What stands at the lock file's name but a plain file is refused at once
// (a FIFO is never waited on) and named as such: the database is shown read
// only, and what stands there stays.
TEST_F(SimpleDBTest, ALockFileThatIsNotAPlainFileIsRefusedAtOnceAndNamed) {
    namespace fs = std::filesystem;
    {
        auto db = open("db.dat", true);
        add(*db, "Anna");
        ASSERT_TRUE(db->save());
    }
    std::string lockFile = R_A_SimpleDB::lockFileFor(dir.file("db.dat"));
    writeWholeFile(dir.file("plain"), "");
    struct Case {
        const char* id;
        std::function<void()> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"folder", [&] { fs::create_directory(lockFile); }, fs::file_type::directory},
        {"link to a plain file", [&] { fs::create_symlink(dir.file("plain"), lockFile); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        c.make();
        auto db = open("db.dat", true);
        EXPECT_EQ(db->access(), R_A_Database::Access::LockNotPlainFile);
        EXPECT_EQ(db->getN(), 1);
        EXPECT_FALSE(db->save());
        EXPECT_NE(reporter.getText().find("its lock file cannot be used: it is not a plain file"),
                  std::string::npos)
            << reporter.getText();
        db.reset();
        EXPECT_EQ(fs::symlink_status(lockFile).type(), c.type);
        fs::remove(lockFile);
    }
}

// A lock file that this user may not open (one left by another user's
// killed program, made before lock files could be shared) is named as that,
// not as another program holding the database.
TEST_F(SimpleDBTest, ALockFileThisUserMayNotOpenIsNamedAsSuch) {
    namespace fs = std::filesystem;
    std::string file = dir.file("db.dat");
    {
        auto db = open("db.dat", true);
        add(*db, "Anna");
        ASSERT_TRUE(db->save());
    }
    std::string lockFile = R_A_SimpleDB::lockFileFor(file);
    writeWholeFile(lockFile, "");
    r_test::OtherUser user;
    // Root's lock file, closed to the others; for a normal user one closed
    // to everybody.
    fs::permissions(lockFile,
                    user.isOther() ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    std::string cannot = user.prepare(dir.path(), {file});
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    if (!user.isOther() && ::access(lockFile.c_str(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore permissions";
    if (!user.enter()) GTEST_SKIP() << "cannot take the file-system identity of \"nobody\" here";
    auto db = open("db.dat", true);
    user.leave();
    EXPECT_EQ(db->access(), R_A_Database::Access::LockNotPermitted);
    EXPECT_EQ(db->getN(), 1);
    EXPECT_FALSE(db->save());
    EXPECT_NE(reporter.getText().find("this user may not open it"), std::string::npos) << reporter.getText();
    EXPECT_EQ(reporter.getText().find("another program has it open"), std::string::npos)
        << reporter.getText();
}

// A hostile record (the proband's content is read by its own reader): deeply
// nested, 250 unclosed names of 50 KB (a 12.8 MB file that took 1.6 GB), or
// a path too long. Each fails the load cleanly at once: the records before
// it stay, nothing is saved over.
TEST_F(SimpleDBTest, HostileRecordFailsTheLoadCleanly) {
    std::string deep, longNames, longPath;
    for (int i = 0; i < 100000; ++i) deep += "<x>";
    for (int i = 0; i < 250; ++i) longNames += "<" + std::string(50000, 'n') + ">";
    for (int i = 0; i < 30; ++i) longPath += "<" + std::string(200, 'p') + ">";
    struct Case {
        const char* id;
        std::string content;
        const char* message;
    } cases[] = {
        {"deep", deep, "nested too deeply"},
        {"long names", longNames, "too long element name"},
        {"long path", longPath, "too long element path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(dir.file("hostile.xml"),
                       "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
                       "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n<p_database><p_record><p_name>Anna</p_name>"
                       "<p_comment></p_comment><proband><info sex=\"female\"/><data/></proband></p_record>"
                       "<p_record><p_name>Bert</p_name><proband><info sex=\"male\"/><data>" +
                           c.content);
        const std::string bytes = readWholeFile(dir.file("hostile.xml"));
        R_A_ErrorReporter messages;
        auto db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("hostile.xml"), false, &messages);
        EXPECT_FALSE(db->isLoadComplete());
        EXPECT_EQ(db->getN(), 1);
        EXPECT_NE(messages.getText().find(c.message), std::string::npos) << messages.getText();
        EXPECT_FALSE(db->save());
        EXPECT_EQ(readWholeFile(dir.file("hostile.xml")), bytes);
    }
}
