// The bundled page templates over the bundled knowledge base: a user's round
// of requests (list, new child, measurements, correction, deletion, paging,
// search, TEMP child) produces pages without interpreter errors whose markup
// an HTML parser accepts, with the expected content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pelam_advisor.h"
#include "pelam_security.h"
#include "r_a_cgiparameters.h"
#include "r_a_errorreporter.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_supertextfactory.h"
#include "r_testtemp.h"
#include "advisor_fixture.h"

namespace {
using pagetest::RecordingOutput;

const std::string kContent = PELAM_CONTENT_DIR;

class BundledPages : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(kb.LoadXML(kContent + "/advisor.xml", &reporter)) << reporter.getText();
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("db.dat"), true, nullptr);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setDefaultPage(settings->getString(R_A_SetupFile::findStringKey("page-default"), ""));
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setRequestValue("pelam.css");
        params.setDateSource(pagetest::today);
    }

    // Serves the request, keeps the page for the markup check and returns it
    // in UTF-8 for the content checks.
    std::string request(const std::string& pathAndQuery) {
        RecordingOutput out;
        params.parse(pathAndQuery, "ctx");
        advisor->handleRequest(params, out, *settings);
        EXPECT_TRUE(out.errors.empty()) << pathAndQuery << ": " << out.errors.front().second;
        EXPECT_FALSE(out.page.empty()) << pathAndQuery;
        std::string file = dir.file("page" + std::to_string(pages.size()) + ".htm");
        writeWholeFile(file, out.page);
        pages.push_back(file);
        return toUtf8(out.page);
    }

    std::string order() const { return std::to_string(advisor->getRequestCounter().getId()); }

    static std::string toUtf8(const std::string& cp1250) {
        std::string s;
        for (unsigned char c : cp1250) {
            // Only the letters that the checks below look for.
            switch (c) {
                case 0xED: s += "\xC3\xAD"; break;  // í
                case 0xE1: s += "\xC3\xA1"; break;  // á
                case 0xE9: s += "\xC3\xA9"; break;  // é
                case 0x9A: s += "\xC5\xA1"; break;  // š
                case 0xEC: s += "\xC4\x9B"; break;  // ě
                case 0xF8: s += "\xC5\x99"; break;  // ř
                case 0xF9: s += "\xC5\xAF"; break;  // ů
                case 0xFD: s += "\xC3\xBD"; break;  // ý
                case 0xF2: s += "\xC5\x88"; break;  // ň
                case 0xF3: s += "\xC3\xB3"; break;  // ó
                case 0x9E: s += "\xC5\xBE"; break;  // ž
                default: s += static_cast<char>(c);
            }
        }
        return s;
    }

    R_TestTempDir dir;
    R_File kb{&R_SuperTextFactory::instance()};
    Pelam_Security security;
    std::unique_ptr<R_A_SetupFile> settings;
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
    std::vector<std::string> pages;
};

bool contains(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}
}  // namespace

TEST_F(BundledPages, UserRoundGivesWellFormedPagesWithTheirContent) {
    std::string page = request("/htm?_page=start");
    EXPECT_TRUE(contains(page, "Databáze je prázdná")) << page;
    page = request("/htm?_page=new");
    EXPECT_TRUE(contains(page, "name=\"_order\" value=\"" + order() + "\""));
    EXPECT_TRUE(contains(page, "name=\"MOTHER_HEIGHT\""));

    page = request("/htm?_page=child&_cmd=new&_order=" + order() +
                   "&_p_name=Jan+Nov%E1k&_p_sex=M&_p_dob=1.6.2020&_p_cmt=&MOTHER_HEIGHT=168"
                   "&_m_date=1.6.2021&HEIGHT=76.5&WEIGHT=10,2&HEAD_CIRC=&_m_cmt=prvn%ED");
    ASSERT_EQ(db->getN(), 1);
    EXPECT_TRUE(contains(page, "<h1>Jan Novák</h1>")) << page;
    EXPECT_TRUE(contains(page, "76.5")) << page;
    EXPECT_TRUE(contains(page, "value=\"168\""));

    page = request("/htm?_page=child&_cmd=new&_p_id=@0&_order=" + order() + "&_m_date=1.12.2021&HEIGHT=80");
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 2);
    page = request("/htm?_page=measure&_p_id=@0&_m_id=1");
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"80.0\"")) << page;
    // A dated measurement's age follows from the dates and is not offered
    // for editing; the page offers the deletion of just this measurement.
    EXPECT_FALSE(contains(page, "name=\"_m_age\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"_cmd\" value=\"del\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_id\" value=\"1\"")) << page;
    // The child's page deletes nothing in one click: its links lead to the
    // measurement's page and to the confirmation of the child's deletion.
    page = request("/htm?_page=child&_p_id=@0");
    EXPECT_FALSE(contains(page, "_cmd=del")) << page;
    EXPECT_TRUE(contains(page, "_page=delete&amp;_p_id=@0")) << page;
    page = request("/htm?_page=delete&_p_id=@0");
    EXPECT_TRUE(contains(page, "Smazat dítě Jan Novák?")) << page;
    EXPECT_TRUE(contains(page, "name=\"_cmd\" value=\"del\"")) << page;
    // A measurement form whose measurement is gone sends an empty id, which
    // deletes neither a measurement nor the child.
    request("/htm?_page=child&_cmd=del&_p_id=@0&_m_id=&_order=" + order());
    ASSERT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 2);
    // An undated measurement keeps its age field.
    page = request("/htm?_page=child&_cmd=new&_p_id=@0&_order=" + order() + "&_m_date=&_m_age=2%2C5&HEIGHT=90");
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 3);
    page = request("/htm?_page=measure&_p_id=@0&_m_id=2");
    EXPECT_TRUE(contains(page, "name=\"_m_age\" value=\"2.5\"")) << page;
    request("/htm?_page=child&_cmd=del&_p_id=@0&_m_id=2&_order=" + order());
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 2);
    page = request("/htm?_page=child&_cmd=set&_p_id=@0&_m_id=1&_order=" + order() +
                   "&_m_date=1.12.2021&_m_age=%3F&HEIGHT=81&WEIGHT=&HEAD_CIRC=&_m_cmt=");
    EXPECT_TRUE(contains(page, "81.0")) << page;

    // A reloaded form changes nothing and says so.
    std::string stale = "/htm?_page=child&_cmd=del&_p_id=@0&_m_id=0&_order=" + order();
    request(stale);
    page = request(stale);
    EXPECT_TRUE(contains(page, "Změna nebyla provedena")) << page;
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 1);

    // User texts with quotes, apostrophes, ampersands and tags stay inside
    // their attributes and text.
    int i = 0;
    db->setText(i, 0, "x\" onfocus=\"alert('1')\" <b>&");
    db->setText(i, 1, "a'b\"c");
    request("/htm?_page=child&_p_id=@0");
    request("/htm?_page=start");

    // Paging and search over many children.
    for (int k = 0; k < 120; ++k)
        db->setText(i = db->addRecord(k % 2), 0, ("Dite " + std::to_string(k)).c_str());
    page = request("/htm?_page=start");
    EXPECT_TRUE(contains(page, "Další \xBB</a>"));
    page = request("/htm?_page=start&_top=50&_srch=");
    EXPECT_TRUE(contains(page, "\xAB Předchozí</a>"));
    page = request("/htm?_page=start&_srch=%22%3E%3Cb%3E");
    EXPECT_TRUE(contains(page, "Hledanému textu neodpovídá žádné dítě"));
    page = request("/htm?_page=start&_srch=Dite+11");
    EXPECT_TRUE(contains(page, "Dite 110"));
    EXPECT_FALSE(contains(page, "Dite 12<"));

    // The TEMP child and its error page; a child that does not exist.
    page = request(
        "/temp?_p_name=Eva&_p_sex=F&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=74&_DATE=1.1.2022&HEIGHT=86"
        "&_page=temp");
    EXPECT_TRUE(contains(page, "Eva")) << page;
    EXPECT_TRUE(contains(page, "86.0"));
    request("/temp?_p_id=temperr&_page=temperr");
    page = request("/htm?_page=child&_p_id=@999");
    EXPECT_TRUE(contains(page, "Dítě nenalezeno"));
    request("/htm?_page=measure&_p_id=@0&_m_id=7");

    // Deleting a child leads back to the list.
    int before = db->getN();
    page = request("/htm?_page=start&_cmd=del&_p_id=@0&_order=" + order());
    EXPECT_EQ(db->getN(), before - 1);

    std::string command = "python3 " + std::string(PELAM_PAGES_CHECKER);
    for (const std::string& p : pages) command += " " + p;
    EXPECT_EQ(std::system(command.c_str()), 0) << "see the faults printed above";
}

TEST_F(BundledPages, ChildPageShowsTheGrowthSummaryUnderItsConditions) {
    // A boy of 4 years today: one short (about -4.5 SD), one of median height.
    request("/htm?_page=start&_cmd=new&_order=" + order() +
            "&_p_name=Maly&_p_sex=M&_p_dob=1.6.2020&_m_date=1.5.2024&HEIGHT=85&WEIGHT=12");
    request("/htm?_page=start&_cmd=new&_order=" + order() +
            "&_p_name=Stredni&_p_sex=M&_p_dob=1.6.2020&_m_date=1.5.2024&HEIGHT=103&WEIGHT=16.3");
    ASSERT_EQ(db->getN(), 2);
    std::string shortBoy = request("/htm?_page=child&_p_id=@" + std::to_string(db->findByName("Maly")));
    std::string medianBoy = request("/htm?_page=child&_p_id=@" + std::to_string(db->findByName("Stredni")));
    for (const std::string* page : {&shortBoy, &medianBoy}) {
        EXPECT_TRUE(contains(*page, "<h2>Souhrn růstu</h2>")) << *page;
        EXPECT_TRUE(contains(*page, "<span class=\"value\">4.00 r.</span>")) << *page;
    }
    EXPECT_TRUE(contains(shortBoy, "Poslední výška <span class=\"value\">85.0 cm</span>")) << shortBoy;
    EXPECT_TRUE(contains(shortBoy, "<b>Upozornění:</b>")) << shortBoy;
    // 85 cm at 47 months lies about 4.3 SD below the WHO median.
    EXPECT_TRUE(contains(shortBoy, "85.0 cm</span>, SD skóre <span class=\"value\">-4.")) << shortBoy;
    EXPECT_TRUE(contains(medianBoy, "Poslední hmotnost <span class=\"value\">16.30 kg</span>")) << medianBoy;
    EXPECT_FALSE(contains(medianBoy, "Upozornění")) << medianBoy;
    // A child without measurements shows the age and no value paragraphs.
    request("/htm?_page=start&_cmd=new&_order=" + order() + "&_p_name=Novy&_p_sex=F&_p_dob=1.6.2023");
    std::string fresh = request("/htm?_page=child&_p_id=@" + std::to_string(db->findByName("Novy")));
    EXPECT_TRUE(contains(fresh, "<span class=\"value\">1.00 r.</span>")) << fresh;
    EXPECT_FALSE(contains(fresh, "Poslední výška")) << fresh;

    std::string command = "python3 " + std::string(PELAM_PAGES_CHECKER);
    for (const std::string& p : pages) command += " " + p;
    EXPECT_EQ(std::system(command.c_str()), 0) << "see the faults printed above";
}

TEST_F(BundledPages, CheckerRejectsBrokenMarkup) {
    std::string bad = dir.file("bad.htm");
    writeWholeFile(bad,
                   "<!DOCTYPE html><html><head><meta charset=\"windows-1250\"></head>"
                   "<body><p><input value=\"x\" onfocus=\"y\"></b></body></html>");
    std::string command = "python3 " + std::string(PELAM_PAGES_CHECKER) + " " + bad + " >/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}
