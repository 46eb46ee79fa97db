// The bytes of the bundled child's page and start page and of every picture
// the child's page links, pinned by their FNV-1a hashes for fixed children on
// a fixed day. Any change of the drawing, the picture coder or the template
// interpreter that alters a single byte fails here; a deliberate change of
// the output updates the hashes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pelam_advisor.h"
#include "r_a_cgiparameters.h"
#include "r_a_errorreporter.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_supertextfactory.h"
#include "r_testclock.h"
#include "r_testsecurity.h"
#include "r_testtemp.h"
#include "advisor_fixture.h"

namespace {
using pagetest::RecordingOutput;

const std::string kContent = PELAM_CONTENT_DIR;

std::string fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

// The date `days` after `from`.
R_Date plusDays(const R_Date& from, int days) {
    int d = from.getDay() + days, m = from.getMonth(), y = from.getYear();
    while (d > R_Date::daysInMonth(m, y)) {
        d -= R_Date::daysInMonth(m, y);
        if (++m == 13) m = 1, ++y;
    }
    return R_Date(d, m, y);
}

// A served page: its hash once each picture's unique name is replaced by its
// place and the request stamp by a fixed word, and the hashes of the pictures in the order the page links them.
struct Served {
    std::string page;
    std::vector<std::string> pictures;
};

class ServedBytes : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(kb.LoadXML(kContent + "/advisor.xml", &reporter)) << reporter.getText();
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        db.reset();
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("db.dat"), true, nullptr);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setDefaultPage("start");
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setOptionPair(dir.path() + "/", "/_tmp/");
    }

    // A child with `visits` visits filled by value(visit, field) (undefined
    // where it returns a negative number), a visit every `step` days from birth.
    int addChild(const char* name, int sex, const char* dob, int visits, int step,
                 const std::function<double(int, int)>& value) {
        int index = db->addRecord(sex);
        db->setText(index, 0, name);
        R_Proband& p = *db->getProband(index);
        p.setDOB(dob);
        p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(164));
        p.setAnamnesticValue("FATHER_HEIGHT", R_Number(183));
        static const char* const kFields[] = {"HEIGHT", "WEIGHT", "HEAD_CIRC"};
        for (int v = 0; v < visits; ++v) {
            int r = p.addRecord(R_Number(), plusDays(p.getDOB(), v * step));
            for (int f = 0; f < 3; ++f) {
                double x = value(v, f);
                if (x >= 0) p.setFollowedValue(r, kFields[f], R_Number(x));
            }
        }
        return index;
    }

    Served serve(const std::string& query) {
        RecordingOutput out;
        params.parse(query, "ctx");
        advisor->handleRequest(params, out, *settings);
        EXPECT_TRUE(out.errors.empty()) << query << ": " << out.errors.front().second;
        Served served;
        std::string& page = out.page;
        for (size_t at = page.find("/_tmp/"); at != std::string::npos; at = page.find("/_tmp/", at + 1)) {
            size_t end = page.find('"', at);
            std::string name = page.substr(at + 6, end - at - 6);
            served.pictures.push_back(fnv1a(readWholeFile(dir.file(name))));
            page.replace(at + 6, end - at - 6, std::to_string(served.pictures.size()));
        }
        // The forms' request stamp differs between runs.
        std::string stamp = std::to_string(advisor->getRequestCounter().getId());
        for (size_t at = page.find(stamp); at != std::string::npos; at = page.find(stamp, at))
            page.replace(at, stamp.size(), "ORDER");
        served.page = fnv1a(page);
        return served;
    }

    std::string idOf(int index) const {
        char buffer[R_A_Security::kIdTextSize + 8] = {};
        db->getIdText(index, "ctx", buffer);
        return buffer;
    }

    r_test::FixedClock clock{1, 6, 2024};  // pagetest::today()
    R_TestTempDir dir;
    R_File kb{&R_SuperTextFactory::instance()};
    R_TestSecurity security;
    std::unique_ptr<R_A_SetupFile> settings;
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
};
}  // namespace

// Children whose graphs take each axis range (0-2, 0-5 and 0-19 years), with
// values far outside the reference so that lines are cut at the plot box.
TEST_F(ServedBytes, ChildPagesAndTheirPicturesKeepTheirBytes) {
    struct Case {
        const char* name;
        int sex;
        const char* dob;
        int visits, step;
        std::function<double(int, int)> value;
        Served expected;
    };
    const Case cases[] = {
        {"Thirty", 0, "1.1.2015", 30, 30,
         [](int v, int f) { return f == 0 ? 50 + v * 1.5 : f == 1 ? 3.5 + v * 0.4 : 35 + v * 0.4; },
         {"fa766b46b86945e5",
         {"1311e448d488e7b8", "e7b50c5c6c48a29f", "4680a6ee809d4d44", "6b545fdafb044bea", "9d292aa94ba22d06"}}},
        {"Infant", 1, "1.7.2023", 9, 37,
         [](int v, int f) { return f == 0 ? 48 + v * 3.1 : f == 1 ? (v == 4 ? -1 : 3.1 + v * 0.9) : 34 + v; },
         {"f99fcfa4b721a5ef",
         {"6f7fcf2f022182b5", "f4807ccec69a145c", "a7b3468519007cd5", "d9a2b76a06f3d618", "0195790ff9c80aeb"}}},
        {"Outlier", 0, "1.3.2020", 12, 130,
         [](int v, int f) { return f == 0 ? (v % 5 == 2 ? 30 : 55 + v * 4.5) : f == 1 ? (v == 7 ? 60 : 4 + v * 1.2)
                                                                              : (v < 6 ? 36 + v * 2 : -1); },
         {"c449e1cc255fb55f",
         {"e00d3ece3cb29eab", "90a6eca278135124", "fa708f35e765b121", "f494c1b6bc415600", "11cdcb1f170c7823"}}},
        {"Teen", 1, "15.2.2007", 25, 240,
         [](int v, int f) { return f == 0 ? 52 + v * 5.2 : f == 1 ? 3.4 + v * v * 0.09 + v : -1; },
         {"3b62fecec01c48f6",
         {"218bbb6cfbdf68aa", "f054bf9f0eaa27af", "44868ea5ead4e336", "57a9b9ac96a91fac"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = addChild(c.name, c.sex, c.dob, c.visits, c.step, c.value);
        Served served = serve("/htm?_page=child&_p_id=" + idOf(index));
        EXPECT_EQ(served.page, c.expected.page);
        EXPECT_EQ(served.pictures, c.expected.pictures);
    }
}

// The start page over many children, first page and a later one, and a search.
TEST_F(ServedBytes, StartPagesKeepTheirBytes) {
    for (int i = 0; i < 300; ++i) {
        std::string name = (i % 3 ? "Dite " : "Novák ") + std::to_string(1000 + i * 7 % 300);
        int index = addChild(name.c_str(), i % 2, "3.4.2019", i % 4, 200,
                             [](int v, int f) { return f == 0 ? 60 + v * 9 : f == 1 ? 6 + v * 2 : -1; });
        if (i % 5 == 0) db->setText(index, 1, "kontrola <b>&amp;</b>");
    }
    const struct {
        const char* query;
        const char* expected;
    } cases[] = {
        {"/htm?_page=start", "de26174b64bb23ef"},
        {"/htm?_page=start&_top=120", "ff89cc4f63b6f8fa"},
        {"/htm?_page=start&_srch=nov%E1k+10", "fabe268f443cee13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Served served = serve(c.query);
        EXPECT_EQ(served.page, c.expected);
        EXPECT_TRUE(served.pictures.empty());
    }
}
