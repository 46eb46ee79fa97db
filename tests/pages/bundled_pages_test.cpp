// The bundled page templates over the bundled knowledge base: a user's round
// of requests (list, new child, measurements, correction, deletion, paging,
// search, TEMP child) produces pages without interpreter errors whose markup
// an HTML parser accepts, with the expected content.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pelam_advisor.h"
#include "r_a_cgiparameters.h"
#include "r_a_errorreporter.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_supertextfactory.h"
#include "r_testsecurity.h"
#include "r_testclock.h"
#include "r_testtemp.h"
#include "advisor_fixture.h"
#include "r_testpagelink.h"

namespace {
using pagetest::RecordingOutput;

const std::string kContent = PELAM_CONTENT_DIR;

class BundledPages : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(kb.LoadXML(kContent + "/advisor.xml", &reporter)) << reporter.getText();
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        db.reset();
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("db.dat"), true, nullptr);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setDefaultPage(settings->getString(R_A_SetupFile::findStringKey("page-default"), ""));
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setRequestValue("pelam.css");
        // The pictures of the pages go to the test's own folder.
        advisor->setOptionPair(dir.path() + "/", "/_tmp/");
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
        return pagetest::toUtf8(out.page);
    }

    std::string order() const { return std::to_string(advisor->getRequestCounter().getId()); }
    // Enters a child through the new child's form (`fields`: the form's other
    // fields as a query) and returns the child's page.
    std::string enterChild(const std::string& name, const std::string& fields) {
        request("/htm?_page=start&_cmd=new&_order=" + order() + "&_p_name=" + name + "&" + fields);
        return request("/htm?_page=child&_p_id=" + idOf(name.c_str()));
    }
    // The id that pages give the child of that name.
    std::string idOf(const char* name) const {
        char buffer[R_A_Security::kIdTextSize + 8] = {};
        db->getIdText(db->findByName(name), "ctx", buffer);
        return buffer;
    }

    // Every page served so far is well-formed markup.
    void checkMarkup() const {
        std::string command = "python3 " + std::string(PELAM_PAGES_CHECKER);
        for (const std::string& p : pages) command += " " + p;
        EXPECT_EQ(std::system(command.c_str()), 0) << "see the faults printed above";
    }

    r_test::FixedClock clock{1, 6, 2024};  // pagetest::today()
    R_TestTempDir dir;
    R_File kb{&R_SuperTextFactory::instance()};
    R_TestSecurity security;  // ids "@N" without a run
    std::unique_ptr<R_A_SetupFile> settings;
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
    std::vector<std::string> pages;
};

bool contains(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}

size_t count(const std::string& page, const std::string& text) {
    size_t n = 0;
    for (size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
    return n;
}

// The page from the first `from` to the first `to` after it (to the end
// when there is none); empty when `from` is not on the page.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
    size_t start = page.find(from);
    if (start == std::string::npos) return std::string();
    size_t end = page.find(to, start + from.size());
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The paragraph of the page that begins with `start`, up to its end.
std::string paragraphOf(const std::string& page, const std::string& start) {
    return between(page, "<p>" + start, "</p>");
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
    EXPECT_TRUE(contains(page, "Další »</a>"));
    page = request("/htm?_page=start&_top=50&_srch=");
    EXPECT_TRUE(contains(page, "« Předchozí</a>"));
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
    EXPECT_TRUE(contains(page, "Odkaz vede na dítě, které v databázi není")) << page;
    EXPECT_TRUE(contains(page, "<h1>Děti</h1>")) << "the list instead";
    request("/htm?_page=measure&_p_id=@0&_m_id=7");

    // Deleting a child leads back to the list.
    int before = db->getN();
    page = request("/htm?_page=start&_cmd=del&_p_id=@0&_order=" + order());
    EXPECT_EQ(db->getN(), before - 1);

    checkMarkup();
}

TEST_F(BundledPages, ADamagedDatabaseIsNamedOnEveryPageAndAcceptsNoChange) {
    const std::string file = dir.file("damaged.dat");
    const std::string bytes("\x51\x02\x05\x00\x00\x00\x50\x01", 8);  // two records announced, one begun
    writeWholeFile(file, bytes);
    advisor.reset();
    db.reset();
    db = std::make_unique<R_A_SimpleDB>(security, kb, file, true, nullptr);
    advisor = std::make_unique<Pelam_Advisor>(kb, *db);
    advisor->setDefaultPage("start");
    advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
    const std::string warning = "Soubor databáze dětí " + file + " se nepodařilo načíst celý";
    for (const char* path : {"/htm?_page=start", "/htm?_page=new", "/htm?_page=child", "/htm?_page=measure",
                             "/htm?_page=delete", "/temp?_page=temp", "/temp?_page=temperr"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(contains(request(path), warning));
    }
    // The new child's form comes back as typed; nothing is stored.
    std::string page = request("/htm?_page=child&_errorpage=new&_cmd=new&_p_sex=F&_p_name=Eva+Nov%E1&_order=" +
                               order());
    EXPECT_TRUE(contains(page, warning));
    EXPECT_TRUE(contains(page, "name=\"_p_name\" value=\"Eva Nová\"")) << page;
    EXPECT_EQ(db->getN(), 0);
    // Nor is a child from a file added: its page comes back with the warning.
    page = request("/temp?_cmd=new&_order=" + order() + "&_page=child&_errorpage=temp&_p_name=Eva&_p_sex=F");
    EXPECT_TRUE(contains(page, "<h1>Dítě ze souboru: Eva</h1>")) << page;
    EXPECT_TRUE(contains(page, warning));
    EXPECT_EQ(db->getN(), 0);
    EXPECT_EQ(readWholeFile(file), bytes);

    checkMarkup();
}

TEST_F(BundledPages, AFormWithAFieldNotUnderstoodComesBackAsTypedWithTheFieldNamed) {
    std::string page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
                               "&_p_name=O%27Neil+%26+syn&_p_sex=F&_p_dob=1.6.2020&MOTHER_HEIGHT=168"
                               "&_m_date=1.6.2030&HEIGHT=76.5&_m_cmt=prvn%ED");
    EXPECT_EQ(db->getN(), 0);
    EXPECT_TRUE(contains(page, "není přípustný: Datum měření.")) << page;
    EXPECT_TRUE(contains(page, "name=\"_p_name\" value=\"O&#39;Neil &amp; syn\"")) << page;
    EXPECT_TRUE(contains(page, "value=\"F\" checked")) << page;
    EXPECT_TRUE(contains(page, "name=\"_p_dob\" value=\"1.6.2020\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"MOTHER_HEIGHT\" value=\"168\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_date\" value=\"1.6.2030\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"76.5\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_cmt\" value=\"první\"")) << page;

    // Sent again with the date corrected, it is stored, and the child's page
    // offers an empty form for the next measurement.
    page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
                   "&_p_name=O%27Neil+%26+syn&_p_sex=F&_p_dob=1.6.2020&MOTHER_HEIGHT=168"
                   "&_m_date=1.6.2021&HEIGHT=76.5&_m_cmt=prvn%ED");
    ASSERT_EQ(db->getN(), 1);
    EXPECT_EQ(db->getText(0, 0).str(), "O'Neil & syn");
    EXPECT_TRUE(contains(page, "<h1>O&#39;Neil &amp; syn</h1>")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_date\" value=\"\"")) << page;

    // A measurement corrected into the future comes back on its own page.
    page = request("/htm?_page=child&_errorpage=measure&_cmd=set&_p_id=@0&_m_id=0&_order=" + order() +
                   "&_m_date=2.6.2024&HEIGHT=80");
    EXPECT_TRUE(contains(page, "Oprava měření")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_date\" value=\"2.6.2024\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"80\"")) << page;
    EXPECT_EQ(db->getProband(0)->getRecordDate(0), R_Date(1, 6, 2021));

    checkMarkup();
}

// Children entered through the pages, today 1.6.2024. A new visit on the day
// of a stored one fills what that one left empty but never replaces a value
// or comment: it is refused with the visit named and a link to its
// correction, the form kept as typed; the next day is another visit.
TEST_F(BundledPages, ANewVisitOnTheDayOfAStoredOneNeverReplacesIt) {
    request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
            "&_p_name=Rann%FD&_p_sex=M&_p_dob=1.6.2023&_m_date=1.3.2024&HEIGHT=75&_m_cmt=r%E1no");
    ASSERT_EQ(db->getN(), 1);
    const std::string child = "/htm?_page=child&_cmd=new&_p_id=" + idOf("Rann\xFD") + "&_m_date=";
    std::string page = request(child + "1.3.2024&HEIGHT=80&WEIGHT=&HEAD_CIRC=&_m_cmt=odpoledne&_order=" + order());
    EXPECT_TRUE(contains(page, "nové měření připadá na den měření č. 1 ze dne 1.3.2024, které už má uloženo: "
                               "Výška (délka), Poznámka k měření.")) << page;
    EXPECT_TRUE(contains(page, "<a href=\"/htm?_page=measure&amp;_p_id=@0&amp;_m_id=0\">opravte měření č. 1</a>"))
        << page;
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"80\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"_m_cmt\" value=\"odpoledne\"")) << page;
    const R_Proband& p = *db->getProband(0);
    ASSERT_EQ(p.getRecordCount(), 1);
    R_Number value;
    p.getFollowedValue(0, "HEIGHT", value);
    EXPECT_EQ(value.get(), 75);
    EXPECT_EQ(pagetest::toUtf8(p.getRecordComment(0).str()), "ráno");

    // The head circumference added later the same day fills the visit.
    page = request(child + "1.3.2024&HEIGHT=&WEIGHT=&HEAD_CIRC=44&_m_cmt=&_order=" + order());
    EXPECT_FALSE(contains(page, "Nic nebylo uloženo")) << page;
    ASSERT_EQ(p.getRecordCount(), 1);
    p.getFollowedValue(0, "HEAD_CIRC", value);
    EXPECT_EQ(value.get(), 44);
    // The next day is a visit of its own.
    request(child + "2.3.2024&HEIGHT=80&_m_cmt=odpoledne&_order=" + order());
    EXPECT_EQ(p.getRecordCount(), 2);
    checkMarkup();
}

// A form of the pages refuses, with the field named and the form kept as
// typed: an age ahead of the child's age today, 29 February of 1900, a name
// longer than 2048 characters, and characters outside Windows-1250 (here a
// Unicode minus), which come back as typed. The other side of each limit is
// stored.
TEST_F(BundledPages, AFormRefusesWhatCannotBeStoredAsTyped) {
    // Born 1.7.2022: 1.919 years old today.
    request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
            "&_p_name=Mal%E1&_p_sex=F&_p_dob=1.7.2022&_m_age=1.919&WEIGHT=11");
    ASSERT_EQ(db->getN(), 1);
    ASSERT_EQ(db->getProband(0)->getRecordCount(), 1);
    const std::string child = "/htm?_page=child&_cmd=new&_p_id=" + idOf("Mal\xE1");
    for (const char* age : {"1.92", "5"}) {
        SCOPED_TRACE(age);
        std::string page = request(child + "&_m_date=&_m_age=" + age + "&WEIGHT=12&_order=" + order());
        EXPECT_TRUE(contains(page, "není přípustný: Věk.")) << page;
        EXPECT_TRUE(contains(page, "name=\"_m_age\" value=\"" + std::string(age) + "\"")) << page;
        EXPECT_EQ(db->getProband(0)->getRecordCount(), 1);
    }

    std::string page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
                               "&_p_name=Star%E1&_p_sex=F&_p_dob=29.2.1900");
    EXPECT_TRUE(contains(page, "není přípustný: Datum narození.")) << page;
    EXPECT_TRUE(contains(page, "name=\"_p_dob\" value=\"29.2.1900\"")) << page;
    page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
                   "&_p_name=Star%E1&_p_sex=F&_p_dob=29.2.2000");
    EXPECT_TRUE(contains(page, "<h1>Stará</h1>")) << page;

    const std::string name(2049, 'N');
    page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() + "&_p_sex=M&_p_name=" + name);
    EXPECT_TRUE(contains(page, "není přípustný: Jméno (delší než 2048 znaků).")) << page;
    EXPECT_TRUE(contains(page, "name=\"_p_name\" value=\"" + name + "\"")) << page;
    EXPECT_EQ(db->getN(), 2);
    request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() + "&_p_sex=M&_p_name=" + name.substr(1));
    EXPECT_GE(db->findByName(name.substr(1).c_str()), 0);

    // "−80" with a Unicode minus, as the browser sends it.
    page = request(child + "&_m_age=1&HEIGHT=%26%238722%3B80&_order=" + order());
    EXPECT_TRUE(contains(page, "není přípustný: Výška (délka) (znaky, které nelze uložit: &#8722;).")) << page;
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"&#8722;80\"")) << page;
    EXPECT_EQ(db->getProband(db->findByName("Mal\xE1"))->getRecordCount(), 1);
    checkMarkup();
}

// The child's page, today 1.6.2024: its top links to both forms, and both
// forms return to the place that holds them, where the outcome of the
// command is told again (the page's top is far above); each refused field is
// marked and told beside it, on the child's page, the correction of a
// measurement and the new child's page alike.
TEST_F(BundledPages, FormsReturnWhereTheyStandAndTellARefusalBesideItsField) {
    enterChild("Jan", "_p_sex=M&_p_dob=1.6.2020&_m_date=1.5.2024&HEIGHT=103");
    ASSERT_EQ(db->getN(), 1);
    const std::string id = idOf("Jan");
    std::string page = request("/htm?_page=child&_p_id=" + id);
    EXPECT_TRUE(
        contains(page,
                 "<h1>Jan</h1>\n<p class=\"jump\"><a class=\"button\" href=\"#nove-mereni\">Nové měření</a> "
                 "<a class=\"button\" href=\"#udaje\">Údaje o dítěti</a></p>"))
        << page;
    EXPECT_TRUE(contains(page, "<fieldset id=\"nove-mereni\">")) << page;
    EXPECT_TRUE(contains(page, "<fieldset id=\"udaje\">")) << page;
    // The place the forms return to holds the notices and both forms.
    const std::string place = between(page, "<div id=\"zmena\">", "</div>");
    EXPECT_EQ(count(place, "<form action=\"/htm#zmena\" method=\"get\">"), 2u) << place;
    EXPECT_EQ(count(page, "<form "), 2u) << page;
    EXPECT_EQ(count(page, "aria-invalid"), 0u) << page;

    const std::string longText(2049, 'x');
    const struct Case {
        const char* id;
        std::string query;  // after "_order"
        const char* field;  // the refused field's name, and the one after it (or the table's end)
        const char* next;
        const char* why;
        const char* notice;  // the notice, at the top and where the form returns
    } cases[] = {
        {"future date", "_page=child&_cmd=new&_m_date=2.6.2024&HEIGHT=104", "name=\"_m_date\"",
         "name=\"_m_age\"", "", "Nic nebylo uloženo, protože"},
        {"1240 cm", "_page=child&_cmd=new&_m_date=1.6.2024&HEIGHT=1240&WEIGHT=16", "name=\"HEIGHT\"",
         "name=\"WEIGHT\"", "", "Nic nebylo uloženo, protože"},
        {"visit occupied", "_page=child&_cmd=new&_m_date=1.5.2024&HEIGHT=104", "name=\"HEIGHT\"",
         "name=\"WEIGHT\"", " (měření č. 1 už tento údaj má)", "Nic nebylo uloženo: nové měření"},
        {"long comment", "_page=child&_cmd=new&_m_date=1.6.2024&HEIGHT=104&_m_cmt=" + longText,
         "name=\"_m_cmt\"", "</table>", " (delší než 2048 znaků)", "Nic nebylo uloženo, protože"},
        {"blank name", "_page=child&_cmd=set&_p_name=+&_p_sex=M", "name=\"_p_name\"", "name=\"_p_sex\"", "",
         "Nic nebylo uloženo, protože"},
        {"no such date", "_page=child&_cmd=set&_p_dob=31.2.2020", "name=\"_p_dob\"", "name=\"_p_cmt\"", "",
         "Nic nebylo uloženo, protože"},
        {"mother 999 cm", "_page=child&_cmd=set&MOTHER_HEIGHT=999", "name=\"MOTHER_HEIGHT\"",
         "name=\"FATHER_HEIGHT\"", "", "Nic nebylo uloženo, protože"},
        {"correction", "_page=child&_errorpage=measure&_cmd=set&_m_id=0&HEIGHT=1240", "name=\"HEIGHT\"",
         "name=\"WEIGHT\"", "", "Nic nebylo uloženo, protože"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        page = request("/htm?_p_id=" + id + "&_order=" + order() + "&" + c.query);
        const std::string row = between(page, c.field, c.next);
        EXPECT_TRUE(contains(row, "aria-invalid=\"true\">")) << row;
        EXPECT_TRUE(contains(row, "<tr class=\"refused\"><td></td><td colspan=\"3\">&#8593; Nepřijato" +
                                      std::string(c.why) + "</td></tr>"))
            << row;
        EXPECT_EQ(count(page, "aria-invalid"), 1u) << page;
        EXPECT_EQ(count(page, "<tr class=\"refused\">"), 1u) << page;
        const bool childPage = contains(page, "<div id=\"zmena\">");
        EXPECT_EQ(count(page, c.notice), childPage ? 2u : 1u) << page;
        if (childPage) {
            EXPECT_TRUE(contains(between(page, "<div id=\"zmena\">", "<form "), c.notice)) << page;
        }
    }
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 1);

    page = request("/htm?_page=child&_errorpage=new&_cmd=new&_order=" + order() +
                   "&_p_name=Eva&_p_sex=F&FATHER_HEIGHT=999&_m_date=");
    EXPECT_TRUE(contains(page, "<h1>Nové dítě</h1>")) << page;
    EXPECT_TRUE(contains(between(page, "name=\"FATHER_HEIGHT\"", "</table>"), "&#8593; Nepřijato</td></tr>"))
        << page;
    EXPECT_EQ(db->getN(), 1);

    // Stored, the new measurement is told where the form returns, and the form
    // is empty for the next one; a form sent again is refused there too.
    const std::string save = "/htm?_page=child&_cmd=new&_p_id=" + id + "&_m_date=1.6.2024&HEIGHT=104&_order=";
    const std::string stamp = order();
    page = request(save + stamp);
    EXPECT_TRUE(contains(between(page, "<div id=\"zmena\">", "<form "),
                         "<p class=\"done\">Uloženo měření č. 2 ze dne 1.6.2024; najdete je v "
                         "<a href=\"#mereni\">tabulce měření</a>.</p>"))
        << page;
    EXPECT_TRUE(contains(page, "<h2 id=\"mereni\">Měření</h2>")) << page;
    EXPECT_TRUE(contains(page, "name=\"HEIGHT\" value=\"\"")) << page;
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 2);
    page = request(save + stamp);
    EXPECT_EQ(count(page, "Změna nebyla provedena"), 2u) << page;
    EXPECT_TRUE(contains(between(page, "<div id=\"zmena\">", "<form "), "Změna nebyla provedena")) << page;
    EXPECT_FALSE(contains(page, "class=\"done\"")) << page;
    // The child's data stored: no measurement is told.
    page = request("/htm?_page=child&_cmd=set&_p_id=" + id + "&_order=" + order() + "&MOTHER_HEIGHT=165");
    EXPECT_FALSE(contains(page, "class=\"done\"")) << page;
    EXPECT_TRUE(contains(page, "name=\"MOTHER_HEIGHT\" value=\"165\"")) << page;
    checkMarkup();
}

// A child opened from a file (the shell's "/temp" link, today 1.6.2024) is
// shown as the child's page shows a child: table, notes and graphs. Its link
// adds it to the database as it was in the file and shows it there; the link
// followed again adds nothing and shows the file's child with the notice.
// What the database would not take from a form is refused with the field
// named, and nothing is added.
TEST_F(BundledPages, AChildFromAFileIsEvaluatedAndAddedToTheDatabase) {
    R_Proband file(kb);
    file.setSex(1);
    file.setDOB("12.5.2021");
    file.setAnamnesticValue("MOTHER_HEIGHT", R_Number(160));
    const struct {
        R_Date date;
        double height, weight;
    } visits[] = {
        {R_Date(14, 5, 2022), 72.55, 8.1}, {R_Date(15, 5, 2023), 80.5, 9.6}, {R_Date(2, 5, 2024), 87, 17.4}};
    for (const auto& v : visits) {
        int r = file.addRecord(R_Number(), v.date);
        file.setFollowedValue(r, "HEIGHT", R_Number(v.height));
        file.setFollowedValue(r, "WEIGHT", R_Number(v.weight));
    }
    std::string link;
    ASSERT_TRUE(Pelam_Advisor::writeCGI(file, "Eva Dvo\xF8\xE1kov\xE1", "od l\xE9ka\xF8ky", "temp", link));
    std::string page = request(link);
    EXPECT_TRUE(contains(page, "<h1>Dítě ze souboru: Eva Dvořáková</h1>")) << page;
    EXPECT_TRUE(contains(page, "<h2>Hodnocení růstu</h2>")) << page;
    EXPECT_TRUE(
        contains(page, "<td class=\"header\">Hmotnost (kg)</td><td>8.10</td><td>9.60</td><td>17.40</td>"))
        << page;
    EXPECT_TRUE(contains(page, "<b>Obezita:</b>")) << page;
    EXPECT_TRUE(contains(page, "<h2>Růstové grafy</h2><figure class=\"graph\"><img src=\"/_tmp/")) << page;
    EXPECT_TRUE(contains(page, "<h2>Auxogram</h2>")) << page;
    const std::string add = linkOf(page, "/temp?_cmd=new&amp;");
    EXPECT_EQ(add.rfind("/temp?_cmd=new&_order=" + order() +
                            "&_page=child&_errorpage=temp&_p_name=Eva+Dvo%F8%E1kov%E1&",
                        0),
              0u)
        << add;

    page = request(add);
    ASSERT_EQ(db->getN(), 1);
    EXPECT_TRUE(contains(page, "<h1>Eva Dvořáková</h1>")) << page;
    EXPECT_TRUE(contains(page, "<fieldset id=\"nove-mereni\">")) << page;
    std::string stored;
    ASSERT_TRUE(Pelam_Advisor::writeCGI(*db->getProband(0), db->getText(0, 0).str(), db->getText(0, 1).str(),
                                        "temp", stored));
    EXPECT_EQ(stored, link);
    page = request(add);
    EXPECT_EQ(db->getN(), 1);
    EXPECT_TRUE(contains(page, "<h1>Dítě ze souboru: Eva Dvořáková</h1>")) << page;
    EXPECT_TRUE(contains(page, "Změna nebyla provedena")) << page;

    const struct {
        const char* id;
        const char* query;  // the file's child as "/temp" reads it
        const char* fields;
    } refused[] = {
        {"no name", "_p_sex=F&_p_dob=1.1.2020", "Jméno"},
        {"before birth", "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_DATE=31.12.2019&HEIGHT=50", "Datum měření"},
        {"future date", "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_DATE=2.6.2024&HEIGHT=100", "Datum měření"},
        {"older than today", "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_AGE=4.5&HEIGHT=100", "Věk"},
        {"out of range", "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=1240", "Výška (délka)"},
        {"no visit", "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&WEIGHT=12&_DATE=1.1.2021&HEIGHT=75", "Hmotnost"},
        {"two heights a day",
         "_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=75&_DATE=1.1.2021&HEIGHT=76",
         "Výška (délka)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.id);
        page = request(std::string("/temp?_cmd=new&_order=") + order() + "&_page=child&_errorpage=temp&" +
                       c.query);
        EXPECT_TRUE(contains(page, "<h1>Dítě ze souboru: ")) << page;
        EXPECT_TRUE(contains(
            page, "Dítě nebylo přidáno do databáze, protože tento údaj ze souboru program nepřijímá: " +
                      std::string(c.fields) + "."))
            << page;
        EXPECT_EQ(db->getN(), 1);
    }
    // The same children are shown without a command, and only with one is
    // anything refused.
    page = request("/temp?_page=temp&_p_name=Dana&_p_sex=F&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=1240");
    EXPECT_FALSE(contains(page, "nepřijímá")) << page;
    checkMarkup();
}

TEST_F(BundledPages, ChildPageShowsTheEvaluationUnderItsConditions) {
    // A boy of 4 years today: one short (about -4.3 SD), one of median height.
    request("/htm?_page=start&_cmd=new&_order=" + order() +
            "&_p_name=Maly&_p_sex=M&_p_dob=1.6.2020&_m_date=1.5.2024&HEIGHT=85&WEIGHT=12");
    request("/htm?_page=start&_cmd=new&_order=" + order() +
            "&_p_name=Stredni&_p_sex=M&_p_dob=1.6.2020&_m_date=1.5.2024&HEIGHT=103&WEIGHT=16.3");
    ASSERT_EQ(db->getN(), 2);
    std::string shortBoy = request("/htm?_page=child&_p_id=" + idOf("Maly"));
    std::string medianBoy = request("/htm?_page=child&_p_id=" + idOf("Stredni"));
    for (const std::string* page : {&shortBoy, &medianBoy}) {
        EXPECT_TRUE(contains(*page, "<h2>Hodnocení růstu</h2>")) << *page;
        // The age's unit "r." ends the sentence: no second period after it.
        EXPECT_TRUE(contains(*page, "<p>Reference: WHO 2006 (0–5 let) / WHO 2007 (5–19 let). "
                                    "Věk dítěte dnes: <span class=\"value\">4.00 r.</span></p>")) << *page;
        EXPECT_TRUE(contains(*page, "<h2>Růstové grafy</h2>")) << *page;
        EXPECT_TRUE(contains(*page, "<h2>Auxogram</h2>")) << *page;
    }
    EXPECT_TRUE(contains(shortBoy,
                         "Délka/výška <span class=\"value\">85.0 cm</span> (ve věku "
                         "<span class=\"value\">3.92 r.</span>), <b>SD skóre <span class=\"value\">-4."))
        << shortBoy;
    EXPECT_TRUE(contains(shortBoy, "<b>Výrazně malý vzrůst:</b>")) << shortBoy;
    EXPECT_TRUE(contains(medianBoy, "Hmotnost <span class=\"value\">16.30 kg</span>")) << medianBoy;
    EXPECT_FALSE(contains(medianBoy, "vzrůst:")) << medianBoy;
    // The orientation disclaimer stands only before a note.
    EXPECT_TRUE(contains(shortBoy, "orientační")) << shortBoy;
    EXPECT_FALSE(contains(medianBoy, "orientační")) << medianBoy;
    // A child without measurements shows the age and no values or notes.
    int fresh_index = db->addRecord(1);
    db->setText(fresh_index, 0, "Novy");
    db->getProband(fresh_index)->setDOB("1.6.2023");
    std::string fresh = request("/htm?_page=child&_p_id=" + idOf("Novy"));
    EXPECT_TRUE(contains(fresh, "<span class=\"value\">1.00 r.</span>")) << fresh;
    EXPECT_FALSE(contains(fresh, "Poslední naměřené hodnoty")) << fresh;
    EXPECT_FALSE(contains(fresh, "orientační")) << fresh;
    checkMarkup();
}

// Children entered through the pages, today 1.6.2024: each summarised value
// says when it was measured, a note on a value older than the last visit says
// so, a score the references do not give is said in words, scores far beyond
// 6 SD keep their number in the table and the summary, and a height fall over
// six calendar months across February counts (181 days) where 180 days do not.
TEST_F(BundledPages, ChildPageDatesItsValuesAndKeepsExtremesAndFalls) {
    auto add = [&](const std::string& name, const std::string& dob, const std::string& date,
                   const std::string& values) {
        request("/htm?_page=start&_cmd=new&_order=" + order() + "&_p_name=" + name + "&_p_sex=M&_p_dob=" + dob +
                "&FATHER_HEIGHT=180&MOTHER_HEIGHT=165&_m_date=" + date + "&" + values);
    };
    auto more = [&](const std::string& name, const std::string& date, const std::string& values) {
        request("/htm?_page=child&_cmd=new&_p_id=" + idOf(name.c_str()) + "&_order=" + order() + "&_m_date=" + date +
                "&" + values);
    };
    // A height of -3.06 SD at 8 years, then only a weight at 12 years (which
    // WHO's weight for age no longer scores); and the other way round, a
    // height of -2.69 SD measured at the last visit.
    add("Stary", "1.6.2012", "1.6.2020", "HEIGHT=110");
    more("Stary", "1.6.2024", "WEIGHT=40");
    add("Novy", "1.6.2012", "1.6.2020", "WEIGHT=25");
    more("Novy", "1.6.2024", "HEIGHT=130");
    // 45 cm at almost 4 years: about -14 SD.
    add("Krajni", "1.6.2020", "1.5.2024", "HEIGHT=45");
    // Height SD 0 then -1.3: 181 days apart (1.9.2022 to 1.3.2023) and 180.
    add("Pokles181", "1.6.2020", "1.9.2022", "HEIGHT=89.6");
    more("Pokles181", "1.3.2023", "HEIGHT=89.4");
    add("Pokles180", "1.6.2020", "2.9.2022", "HEIGHT=89.7");
    more("Pokles180", "1.3.2023", "HEIGHT=89.4");

    const std::string value = "<span class=\"value\">";
    std::string old = request("/htm?_page=child&_p_id=" + idOf("Stary"));
    EXPECT_TRUE(contains(old, "Délka/výška " + value + "110.0 cm</span> (ve věku " + value +
                                  "8.00 r.</span>), <b>SD skóre " + value + "-3.06</span>"))
        << old;
    EXPECT_TRUE(contains(old, "Hmotnost " + value + "40.00 kg</span> (ve věku " + value +
                                  "12.00 r.</span>); reference WHO pro tento věk SD skóre a percentil neudávají.")) << old;
    EXPECT_FALSE(contains(old, value + "?")) << old;
    EXPECT_TRUE(contains(old, "<b>Výrazně malý vzrůst:</b>")) << old;
    EXPECT_TRUE(contains(old, "Upozornění k délce/výšce vychází z měření ve věku " + value + "8.00 r.</span>, staršího "
                                  "než poslední návštěva (ve věku " + value + "12.00 r.</span>)")) << old;
    EXPECT_TRUE(contains(old, "(rozmezí ± 8.5 cm)")) << old;
    std::string recent = request("/htm?_page=child&_p_id=" + idOf("Novy"));
    EXPECT_TRUE(contains(recent, "<b>Malý vzrůst:</b>")) << recent;
    EXPECT_FALSE(contains(recent, "Upozornění k délce/výšce vychází")) << recent;

    std::string extreme = request("/htm?_page=child&_p_id=" + idOf("Krajni"));
    EXPECT_TRUE(contains(extreme, "<td class=\"header\">Délka/výška SD</td><td>&lt;-6.0</td>")) << extreme;
    EXPECT_TRUE(contains(extreme, "<td class=\"header\">Délka/výška percentil</td><td>&lt;0.1</td>")) << extreme;
    EXPECT_TRUE(contains(
        extreme, "<b>SD skóre " + value + "&lt;-6.0</span>, percentil " + value + "&lt;0.1</span></b>"))
        << extreme;
    EXPECT_TRUE(contains(extreme, "<b>Ověřte měření:</b> SD skóre délky/výšky")) << extreme;

    EXPECT_TRUE(contains(request("/htm?_page=child&_p_id=" + idOf("Pokles181")), "<b>Pokles v růstu:</b>"));
    EXPECT_FALSE(contains(request("/htm?_page=child&_p_id=" + idOf("Pokles180")), "<b>Pokles v růstu:</b>"));
    checkMarkup();
}

// Colour (bold in the texts, which the style sheet colours) marks only what
// lies outside the normal range, today 1.6.2024: an obese boy of 7 years
// (BMI about +3.4 SD) has his BMI scores and the note's label marked, his
// height (+0.7) and weight (+2.9, which no note flags) plain, and the lead of
// the last values is plain text. Heights at 1826 days (row: M 109.9593,
// S 0.04214) on both sides of -2 and +3 SD as shown are marked exactly where
// their notes begin. The style sheet gives values no colour of their own.
TEST_F(BundledPages, ColourMarksOnlyWhatLiesOutsideTheNormalRange) {
    std::string page =
        enterChild("Obezni", "_p_sex=M&_p_dob=1.6.2017&_m_date=1.6.2024&HEIGHT=125.5&WEIGHT=35.8");
    EXPECT_TRUE(contains(page, "<p>Poslední naměřené hodnoty (SD skóre a percentil podle WHO):</p>")) << page;
    const std::string height = paragraphOf(page, "Délka/výška ");
    const std::string weight = paragraphOf(page, "Hmotnost ");
    const std::string bmi = paragraphOf(page, "BMI ");
    EXPECT_TRUE(contains(height, "SD skóre <span class=\"value\">0.")) << height;
    EXPECT_TRUE(contains(weight, "SD skóre <span class=\"value\">2.9")) << weight;
    EXPECT_TRUE(contains(bmi, "<b>SD skóre <span class=\"value\">3.")) << bmi;
    EXPECT_TRUE(contains(bmi, "percentil <span class=\"value\">&gt;99.9</span></b>.")) << bmi;
    for (const std::string* plain : {&height, &weight}) EXPECT_FALSE(contains(*plain, "<b>")) << *plain;
    EXPECT_TRUE(contains(page, "<b>Obezita:</b>")) << page;

    const struct {
        const char* name;
        double z;
        bool marked;
        const char* note;
    } cases[] = {
        {"Minus2004", -2.004, false, "<b>Malý vzrůst:</b>"},
        {"Minus2006", -2.006, true, "<b>Malý vzrůst:</b>"},
        {"Plus3004", 3.004, false, "<b>Velmi vysoký vzrůst:</b>"},
        {"Plus3006", 3.006, true, "<b>Velmi vysoký vzrůst:</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char value[32];
        std::snprintf(value, sizeof value, "%.4f", 109.9593 * (1 + 0.04214 * c.z));
        page = enterChild(c.name, std::string("_p_sex=M&_p_dob=2.6.2019&_m_date=1.6.2024&HEIGHT=") + value);
        const std::string line = paragraphOf(page, "Délka/výška ");
        EXPECT_TRUE(contains(line, "SD skóre <span class=\"value\">")) << page;
        EXPECT_EQ(contains(line, "<b>SD skóre"), c.marked) << line;
        EXPECT_EQ(contains(page, c.note), c.marked) << page;
    }

    // The style sheet: a value has no colour or weight of its own; bold in
    // a text is coloured.
    const std::string css = readWholeFile(kContent + "/pages/pelam.css");
    const std::string value = between(css, "\nspan.value {", "}");
    ASSERT_FALSE(value.empty()) << css;
    EXPECT_FALSE(contains(value, "color")) << value;
    EXPECT_FALSE(contains(value, "bold")) << value;
    EXPECT_TRUE(contains(between(css, "\ndiv.text b {", "}"), "color:")) << css;
    checkMarkup();
}

// Boys of 110 cm and 23.28 kg entered through the pages, today 1.6.2024, on
// both sides of 5 years as the system counts a visit's age (days / 365.25 to
// three decimals: 1826 days are 4.999 years, 1827 days 5.002) and as an age
// typed for an undated visit. Weight for height (+2.50 SD) is scored, tabled,
// summarised and noted under 5 years only, beside the 0-5 year BMI notes (BMI
// about +2.5 SD: overweight); from 5 years the boy gets the one label of the
// 5-19 year BMI cut-offs (obesity), even when an earlier visit under 5 years
// (106 cm, 21.38 kg: +2.47 SD) keeps its weight-for-height cells.
TEST_F(BundledPages, WeightForHeightEndsAtFiveYearsWhereTheBmiCutOffsSwitch) {
    struct Case {
        const char* name;
        const char* dob;
        const char* time;
        const char* earlier;  // a visit before, or none
        const char* sdCells;  // the weight-for-height SD and percentile cells, visit by visit
        const char* pCells;
        bool under5;
    } cases[] = {
        {"Den1826", "2.6.2019", "_m_date=1.6.2024", nullptr, "<td>2.50</td>", "<td>99.4</td>", true},
        {"Den1827", "1.6.2019", "_m_date=1.6.2024", nullptr, "<td>&nbsp;</td>", "<td>&nbsp;</td>", false},
        {"Vek4999", "1.6.2019", "_m_date=&_m_age=4.999", nullptr, "<td>2.50</td>", "<td>99.4</td>", true},
        {"Vek5", "1.6.2019", "_m_date=&_m_age=5", nullptr, "<td>&nbsp;</td>", "<td>&nbsp;</td>", false},
        {"Dve", "1.6.2019", "_m_date=1.6.2024", "_m_date=1.12.2023&HEIGHT=106&WEIGHT=21.38",
         "<td>2.47</td><td>&nbsp;</td>", "<td>99.3</td><td>&nbsp;</td>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page = enterChild(c.name, std::string("_p_sex=M&_p_dob=") + c.dob + "&" + c.time +
                                                  "&HEIGHT=110&WEIGHT=23.28");
        if (c.earlier) {
            request("/htm?_page=child&_cmd=new&_p_id=" + idOf(c.name) + "&_order=" + order() + "&" + c.earlier);
            page = request("/htm?_page=child&_p_id=" + idOf(c.name));
        }
        EXPECT_TRUE(contains(page, "<td class=\"header\">Hmotnost k délce/výšce SD</td>" + std::string(c.sdCells) +
                                       "</tr>")) << page;
        EXPECT_TRUE(contains(page, "<td class=\"header\">Hmotnost k délce/výšce percentil</td>" +
                                       std::string(c.pCells) + "</tr>")) << page;
        EXPECT_EQ(contains(page, "Hmotnost k délce/výšce (ve věku"), c.under5) << page;
        EXPECT_EQ(contains(page, "<b>Vysoká hmotnost k délce/výšce"), c.under5) << page;
        EXPECT_EQ(contains(page, "<b>Nadváha:</b>"), c.under5) << page;
        EXPECT_EQ(contains(page, "<b>Obezita:</b>"), !c.under5) << page;
    }
    checkMarkup();
}

// The note on the target height compares the SD scores as the page shows
// them. Parents of 165 and 180 cm give a boy the target 179.0 cm, SD 0.3366,
// shown 0.34; at 1826 days (row: M 109.9593, S 0.04214) a height SD of -1.664
// shows as -1.66, 2.00 below the target as shown, and gets no note although
// the scores themselves lie 2.0006 apart; -1.668 shows as -1.67, 2.01 below.
TEST_F(BundledPages, TargetHeightNoteComparesTheScoresAsShown) {
    struct Case {
        const char* name;
        double z;
        const char* shown;
        bool note;
    } cases[] = {
        {"Cil166", -1.664, "-1.66", false},
        {"Cil167", -1.668, "-1.67", true},
    };
    const std::string value = "<span class=\"value\">";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char height[32];
        std::snprintf(height, sizeof height, "%.4f", 109.9593 * (1 + 0.04214 * c.z));
        std::string page = enterChild(
            c.name, std::string("_p_sex=M&_p_dob=2.6.2019&MOTHER_HEIGHT=165&FATHER_HEIGHT=180&_m_date=1.6.2024&HEIGHT=") +
                        height);
        EXPECT_TRUE(contains(page, "cm</span> (ve věku " + value + "5.00 r.</span>), SD skóre " + value + c.shown +
                                       "</span>")) << page;
        EXPECT_TRUE(contains(page, "179.0 cm</span> (rozmezí ± 8.5 cm), SD skóre " + value + "0.34</span>"))
            << page;
        EXPECT_EQ(contains(page, "<b>Výška pod cílovou výškou:</b>"), c.note) << page;
        // The orientation disclaimer stands before this note alone.
        EXPECT_EQ(contains(page, "orientační"), c.note) << page;
    }
    checkMarkup();
}

// A head circumference beyond -5 SD asks to verify the measurement, as the
// other measures do beyond WHO's limits, instead of calling the head small: a
// boy of 200 days (row: M 43.715, S 0.02809) with 36.8 cm (-5.63 SD) and
// 37.55 cm (-5.02), against 37.58 cm (-5.00, shown -5.00).
TEST_F(BundledPages, HeadCircumferenceBeyondFiveSdAsksToVerifyTheMeasurement) {
    struct Case {
        const char* name;
        const char* head;
        const char* shown;
        bool verify;
    } cases[] = {
        {"Hlava368", "36.8", "-5.63", true},
        {"Hlava3755", "37.55", "-5.02", true},
        {"Hlava3758", "37.58", "-5.00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page =
            enterChild(c.name, std::string("_p_sex=M&_p_dob=1.6.2023&_m_date=18.12.2023&HEAD_CIRC=") + c.head);
        EXPECT_TRUE(contains(page, "<td class=\"header\">Obvod hlavy SD</td><td>" + std::string(c.shown) + "</td>"))
            << page;
        EXPECT_EQ(contains(page, "<b>Ověřte měření:</b> SD skóre obvodu hlavy"), c.verify) << page;
        EXPECT_EQ(contains(page, "<b>Malý obvod hlavy:</b>"), !c.verify) << page;
    }
    checkMarkup();
}

TEST_F(BundledPages, CheckerRejectsBrokenMarkup) {
    std::string bad = dir.file("bad.htm");
    writeWholeFile(bad,
                   "<!DOCTYPE html><html><head><meta charset=\"windows-1250\"></head>"
                   "<body><p><input value=\"x\" onfocus=\"y\"></b></body></html>");
    std::string command = "python3 " + std::string(PELAM_PAGES_CHECKER) + " " + bad + " >/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

// One version: the number of the bundled settings (which the About box shows
// and the update check asks about) is the version the pages show.
TEST_F(BundledPages, SettingsCarryTheVersionThatThePagesShow) {
    const int version = settings->getInt(R_A_SetupFile::findIntKey("version"), 0);
    ASSERT_GT(version, 0);
    const std::string text = "v" + std::to_string(version / 100) + "." + std::to_string(version / 10 % 10) + "r" +
                             std::to_string(version % 10);
    EXPECT_EQ(text, Pelam_Advisor::kProgramVersion);
    EXPECT_NE(request("/htm?_page=start").find(text), std::string::npos);
}
