// Page advisor: requests over a temporary page folder and a small database:
// the database commands and their replay guard, the malformed ids that must
// change nothing, the TEMP proband of "/temp" and "/xml", the page choice and
// the round trip of a child through its query text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "advisor_fixture.h"
#include "r_a_output.h"
#include "r_testfaultyfilesystem.h"
#include "r_testpagelink.h"

namespace {
using pagetest::AdvisorFixture;

// Every child in name order: name, sex, date of birth, anamnestic values and
// each measurement (date, age, comment, values), as one comparable text.
std::string describe(const R_Proband& p, const std::string& name) {
    // Builds the comparison text from sex as a number, the formatted date of birth, and values
    // through formatExact. The expectations show an undefined date as empty text and an undefined
    // value as "?", and formatExact keeps 75.25 where the form shows 75.3.
    std::string s = name + "|" + std::to_string(p.getSex()) + "|" + p.getDOB().format() + "|";
    // Each anamnestic value is followed by a comma, so three values give a text such as
    // "165,1,?,".
    for (int i = 0; i < p.getAnamnesticCount(); ++i) s += p.getAnamnesticValue(i).formatExact() + ",";
    // Records are described in their stored order, so the expectations also check that a moved or
    // inserted measurement lands in the right place.
    for (int r = 0; r < p.getRecordCount(); ++r) {
        // Each record starts on a new line. An undated record has an empty date, which is why
        // Bara's expectation reads " 3.5 [] ...". The comment sits in brackets so that an empty
        // comment still shows.
        s += "\n" + p.getRecordDate(r).format() + " " + p.getRecordAge(r).formatExact() + " [" +
             p.getRecordComment(r).str() + "]";
        // One value per followed variable of the proband's file, in that file's order. The same
        // column positions therefore hold the same variable for every child.
        for (int v = 0; v < p.getFile().getFollowedVars().getCount(); ++v)
            s += " " + p.getFollowedValue(r, v).formatExact();
    }
    return s;
}

// The fixture's database, advisor, request() and order() helpers come from AdvisorFixture. Each
// test here starts from the three children of fillThree() and two page templates.
class PageAdvisor : public AdvisorFixture {
protected:
    void SetUp() override {
        // The base setup must run first so that the database and page folder exist before children
        // and pages are added.
        AdvisorFixture::SetUp();
        fillThree();
        // The list page prints only the child count, so "start:3" in an expectation means the list
        // with three children was served.
        writePage("start", "start:$get-proband-count");
        // The child page prints the selected child's name and measurement count, then " refused"
        // when a command was turned down. With no child selected both fields are empty, giving
        // "child:::".
        writePage("child", "child:$get-proband-name:$get-measure-count:$if-command-refused refused$end");
    }

    // A new database file holding the three children of fillThree().
    void freshChildren() {
        // Removing the file before reopening makes the new database empty. fillThree() then adds
        // exactly three children instead of three more to the previous case's data.
        std::filesystem::remove(dir.file("children.dat"));
        openDatabase();
        // Without the removal above, fillThree() would add three more children on top of the old
        // ones and the counts in the cases would be wrong.
        fillThree();
    }

    // Lists every child in database order as describe() text, using text column 0 as the name.
    // Comparing two such texts detects any stored change, including in measurements.
    std::string children() {
        std::string s;
        for (int i = 0; i < db->getN(); ++i)
            s += describe(*db->getProband(i), db->getText(i, 0).str()) + "\n";
        return s;
    }
};
}  // namespace

TEST_F(PageAdvisor, CommandsChangeTheDatabaseAsRequested) {
    // One request per case. The page text is compared whole, and check runs on the database after
    // the request.
    struct Case {
        const char* id;
        std::string query;  // without _order, which the case gets from the page before
        std::string page;
        // Receives the fixture's database after the command; comparisons with the file happen in
        // the loop, not here.
        std::function<void(R_A_SimpleDB&)> check;
    } cases[] = {
        {"new-without-sex", "_cmd=new&_p_name=Emil",
         "child:::", [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
        {"new-with-first-measurement",
         "_cmd=new&_p_sex=m&_p_name=Emil%20%3Cb%3E&_p_dob=1.1.2020&_m_date=1.1.2021&_m_cmt=a%26b&HEIGHT=75,5"
         "&MOTHER_HEIGHT=170&NOTAVAR=1&DELIVERY=2",
         "child:Emil &lt;b&gt;:1:",
         [](R_A_SimpleDB& changed) {
             // The name "Emil <b>" sorts after the three existing children, so the new child takes
             // index 3.
             ASSERT_EQ(changed.getN(), 4);
             // The name is searched decoded as "Emil <b>", while the page printed it escaped. This
             // shows the raw text is stored and escaping happens only on output.
             int i = changed.findByName("Emil <b>");
             ASSERT_EQ(i, 3);
             // The expectation traces the query. "m" gives sex 0, and the anamnestic values are
             // MOTHER_HEIGHT 170 then DELIVERY 2. NOTAVAR leaves no trace. "75,5" is read with a
             // decimal comma as 75.5. The measurement a 366-day year after birth gets age
             // 366/365.25 = 1.002. "a%26b" is stored as "a&b".
             EXPECT_EQ(describe(*changed.getProband(i), "Emil"),
                       "Emil|0|1.1.2020|170,2,?,\n1.1.2021 1.002 [a&b] 75.5 ? ?");
         }},
        {"new-measurement-of-existing-child", "_cmd=new&_p_id=@1&_m_age=3,5&WEIGHT=15&_p_sex=M",
         "child:Bara:1:",
         [](R_A_SimpleDB& changed) {
             // Bara has no date of birth, so the measurement holds only the age 3.5 and no date.
             // Her sex stays 1 although the query sends M. In the first case "m" gave 0, so a new
             // measurement of an existing child leaves the sex alone.
             EXPECT_EQ(describe(*changed.getProband(1), "Bara"), "Bara|1||?,?,?,\n 3.5 [] ? 15 ?");
         }},
        {"new-measurement-on-the-day-of-another-adds-and-erases-nothing",
         "_cmd=new&_p_id=@0&_m_date=1.12.2022&HEIGHT=&WEIGHT=12&HEALTH=&_m_cmt=&MOTHER_HEIGHT=",
         "child:Adam:2:",
         [](R_A_SimpleDB& changed) {
             // Adam keeps two measurements, and the second gains only the weight 12. The empty
             // HEIGHT, HEALTH, comment and MOTHER_HEIGHT fields of this "new" erase nothing: 90,
             // 1, "kontrola" and 165 stay.
             EXPECT_EQ(describe(*changed.getProband(0), ""),
                       "|0|1.6.2020|165,1,?,\n1.6.2021 0.999 [] 75.25 9.5 ?\n"
                       "1.12.2022 2.5 [kontrola] 90 12 1");
         }},
        {"set-with-rename-moves-the-index",
         "_cmd=set&_p_id=@0&_p_name=Zdenek&_p_sex=F&MOTHER_HEIGHT=", "child:Zdenek:2:",
         [](R_A_SimpleDB& changed) {
             // Renaming Adam to Zdenek sorts him after Bara and Cyril, so he moves from index 0 to
             // 2. The page still names him, showing that the selection followed the child and not
             // the index.
             EXPECT_EQ(changed.findByName("Zdenek"), 2);
             // F maps to sex 1, so a "set" does change the sex, unlike a new measurement.
             EXPECT_EQ(changed.getProband(2)->getSex(), 1);
             // On a "set", the empty MOTHER_HEIGHT erases the stored value; the "new" case above
             // keeps it.
             EXPECT_FALSE(changed.getProband(2)->getAnamnesticValue(0).isDefined());
         }},
        {"set-measurement-moves-it", "_cmd=set&_p_id=@0&_m_id=0&_m_date=1.1.2023&WEIGHT=20&_m_cmt=x%22y",
         "child:Adam:2:",
         [](R_A_SimpleDB& changed) {
             // Moving measurement 0 to a later date re-sorts the records, so the other visit
             // becomes index 0 and the changed one index 1.
             const R_Proband& a = *changed.getProband(0);
             EXPECT_EQ(a.getRecordDate(0).format(), "1.12.2022");
             EXPECT_EQ(a.getRecordDate(1).format(), "1.1.2023");
             // Index 1 of the followed values is WEIGHT here, matching the column order of
             // describe().
             EXPECT_EQ(a.getFollowedValue(1, 1).format(), "20");
             // The %22 in the query is stored as a plain double quote.
             EXPECT_EQ(a.getRecordComment(1).str(), "x\"y");
         }},
        {"set-with-out-of-range-measure-changes-no-measurement",
         "_cmd=set&_p_id=@0&_m_id=2&_m_date=1.1.2023&MOTHER_HEIGHT=150", "child:Adam:2:",
         [](R_A_SimpleDB& changed) {
             // Measurement id 2 does not exist, since Adam has ids 0 and 1. The anamnestic change
             // to 150 is still applied, while both measurements, including the missing second
             // weight, stay exactly as they were.
             const R_Proband& a = *changed.getProband(0);
             EXPECT_EQ(describe(a, ""),
                       "|0|1.6.2020|150,1,?,\n1.6.2021 0.999 [] 75.25 9.5 ?\n"
                       "1.12.2022 2.5 [kontrola] 90 ? 1");
         }},
        {"set-with-negative-measure", "_cmd=set&_p_id=@0&_m_id=-1&_m_age=1", "child:Adam:2:",
         [](R_A_SimpleDB& changed) {
             // A negative measurement id does not reach any record: the first visit keeps its
             // date.
             EXPECT_EQ(changed.getProband(0)->getRecordDate(0).format(), "1.6.2021");
         }},
        {"delete-a-measurement", "_cmd=del&_p_id=@0&_m_id=0", "child:Adam:1:",
         [](R_A_SimpleDB& changed) {
             // After deleting measurement 0 the remaining visit shifts to index 0, and the page
             // counts 1.
             EXPECT_EQ(changed.getProband(0)->getRecordDate(0).format(), "1.12.2022");
         }},
        {"delete-a-child", "_cmd=del&_p_id=@1", "child:::",
         [](R_A_SimpleDB& changed) {
             // Deleting Bara by her id leaves two children, and no child of that name remains.
             EXPECT_EQ(changed.getN(), 2);
             EXPECT_EQ(changed.findByName("Bara"), -1);
         }},
        {"delete-with-empty-measure-id-deletes-nothing", "_cmd=del&_p_id=@0&_m_id=", "child:Adam:2:",
         [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
        {"delete-with-malformed-measure-id-deletes-nothing", "_cmd=del&_p_id=@0&_m_id=x",
         "child:Adam:2:", [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
        {"delete-with-out-of-range-measure-id", "_cmd=del&_p_id=@0&_m_id=2",
         "child:Adam:2:", [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
        {"delete-unknown-child-shows-the-list", "_cmd=del&_p_id=@7", "start:3",
         [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
        {"delete-without-id", "_cmd=del",
         "child:::", [](R_A_SimpleDB& changed) { EXPECT_EQ(changed.getN(), 3); }},
    };
    // Each case runs on a freshly built database, so no case sees another's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        freshChildren();
        // order() supplies the token the current page would carry. Without it every command would
        // be refused, as the replay test shows.
        std::string page = request("/htm?_page=child&_order=" + order() + "&" + c.query);
        EXPECT_EQ(page, c.page);
        // None of these requests, including those that change nothing, reports an output error.
        EXPECT_TRUE(out.errors.empty());
        c.check(*db);
        // What the page showed is what the file holds.
        std::string after = children();
        // Reopening reads the file back. Equality with the in-memory text shows every command that
        // changed something was saved, and those that changed nothing left the file consistent.
        openDatabase();
        EXPECT_EQ(children(), after);
    }
}

TEST_F(PageAdvisor, ReplayedStaleOrMissingOrderChangesNothingAndThePageSaysSo) {
    // The order is taken once and reused below, as a browser reload would send it.
    std::string first = "/htm?_page=child&_cmd=del&_p_id=@0&_m_id=0&_order=" + order();
    // The first use is accepted: the delete leaves Adam with one measurement.
    EXPECT_EQ(request(first), "child:Adam:1:");
    // The same order a second time is refused, and the page still shows Adam with one measurement,
    // not zero.
    EXPECT_EQ(request(first), "child:Adam:1: refused") << "a reload repeats nothing";
    // A command without any _order is refused, and the name is not changed.
    EXPECT_EQ(request("/htm?_page=child&_cmd=set&_p_id=@0&_p_name=X"), "child:Adam:1: refused");
    // A non-numeric order is refused. Since the command would have made a new child, no child is
    // selected and the fields stay empty.
    EXPECT_EQ(request("/htm?_page=child&_cmd=new&_p_sex=F&_order=abc"), "child::: refused");
    EXPECT_EQ(db->getN(), 3);
    // Without _cmd the _order value is not checked, so even a bogus order produces no refusal
    // notice.
    EXPECT_EQ(request("/htm?_page=child&_p_id=@0&_order=1"), "child:Adam:1:")
        << "no command, nothing refused";

    // A database changed outside the pages spends the order of the page shown.
    std::string stale = "/htm?_page=child&_cmd=del&_p_id=@2&_order=" + order();
    // noteDatabaseChanged makes the order taken just before it unusable, so Cyril is not deleted.
    advisor->noteDatabaseChanged();
    EXPECT_EQ(request(stale), "child:Cyril:0: refused");
    EXPECT_EQ(db->getN(), 3);
}

TEST_F(PageAdvisor, ACommandWhoseSaveFailsSaysSoOnThePage) {
    // A separate template adds " not stored" only when the save of the request's command failed.
    writePage("saved", "saved:$get-proband-count$if-save-failed not stored$end");
    struct Case {
        const char* id;
        std::string query;  // without _order
    } cases[] = {
        {"new", "_cmd=new&_p_sex=f&_p_name=Dana"},
        {"set", "_cmd=set&_p_id=@0&_p_name=Adam%20B"},
        {"delete-measurement", "_cmd=del&_p_id=@0&_m_id=0"},
        {"delete-child", "_cmd=del&_p_id=@1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The file's bytes before the command, compared afterwards to prove a failed save leaves
        // the old file in place.
        const std::string before = readWholeFile(dir.file("children.dat"));
        {
            // The faulty file system lives only in this block, so the next request and the reopen
            // below write and read normally.
            r_test::FaultyFileSystem fs;
            fs.failWritesAfter(10, "children.dat");
            std::string page = request("/htm?_page=saved&" + c.query + "&_order=" + order());
            // The page reports the failed save whatever the command was: new, set or either
            // delete.
            EXPECT_NE(page.find(" not stored"), std::string::npos) << page;
            // The file is byte for byte what it was, so a partial write never replaces the stored
            // database.
            EXPECT_EQ(readWholeFile(dir.file("children.dat")), before);
        }
        // A following request without a command carries no " not stored", so the notice belongs to
        // one request only.
        EXPECT_EQ(request("/htm?_page=saved"), "saved:" + std::to_string(db->getN()))
            << "the next request without a command says nothing";
        // Reopening reloads the unchanged file. The next case then starts from stored data,
        // whatever the failed command left in memory.
        openDatabase();
    }
}

TEST_F(PageAdvisor, ATypingErrorNeverWipesAStoredValue) {
    // The template prints " ignored" only when some typed input was not taken.
    writePage("typed", "typed$if-input-ignored ignored$end");
    struct Case {
        const char* id;
        std::string query;  // a "set" of Adam, without _order
        // Whether the page must report ignored input.
        bool ignored;
        // Whether Adam's stored data must differ afterwards. Every case that ignores input must
        // change nothing at all.
        bool changes;
    } cases[] = {
        {"value-not-a-number", "_m_id=1&HEIGHT=abc", true, false},
        {"value-outside-valid-values", "_m_id=1&HEIGHT=9000", true, false},
        {"anamnestic-not-a-number", "MOTHER_HEIGHT=x", true, false},
        {"anamnestic-outside-valid-values", "MOTHER_HEIGHT=20", true, false},
        {"date-that-does-not-exist", "_m_id=1&_m_date=31.2.2022", true, false},
        {"age-not-a-number", "_m_id=1&_m_age=abc", true, false},
        {"birth-date-not-a-date", "_p_dob=1.13.2020", true, false},
        {"empty-value-erases-on-purpose", "_m_id=1&HEIGHT=", false, true},
        {"unknown-value-erases-on-purpose", "_m_id=1&HEIGHT=%3F", false, true},
        {"valid-value-is-stored", "_m_id=1&HEIGHT=91,5", false, true},
        {"measured-value-without-a-measurement", "HEIGHT=91", true, false},
        {"empty-measured-field-without-a-measurement", "HEIGHT=&_p_name=Adam", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        freshChildren();
        // Snapshot of Adam before the request. The "changes" flag is checked against it both in
        // memory and after reopening.
        const std::string before = describe(*db->getProband(0), "Adam");
        std::string page = request("/htm?_page=typed&_cmd=set&_p_id=@0&" + c.query + "&_order=" + order());
        EXPECT_EQ(page, c.ignored ? "typed ignored" : "typed");
        EXPECT_EQ(describe(*db->getProband(0), "Adam") != before, c.changes);
        openDatabase();
        // The same result after reading the file, so an ignored value was not saved and an
        // accepted one was.
        EXPECT_EQ(describe(*db->getProband(0), "Adam") != before, c.changes) << "as stored in the file";
    }
}

TEST_F(PageAdvisor, DatesSentBackAsShownInAnotherFormatKeepTheStoredDates) {
    advisor->setDateFormat("%M/%D/%Y");  // 1.6.2020 shows as 06/01/2020, read back as 6 January
    // The date of birth and measurement date are sent back exactly as this format displays them,
    // so they count as unchanged. Reading them under the format would give different days.
    request("/htm?_page=start&_cmd=set&_p_id=@0&_p_dob=06/01/2020&_m_id=0&_m_date=06/01/2021&_order=" + order());
    EXPECT_EQ(db->getProband(0)->getDOB(), R_Date(1, 6, 2020));
    EXPECT_EQ(db->getProband(0)->getRecordDate(0), R_Date(1, 6, 2021));
    // A date that differs from what was shown is parsed day first, not by the display format, so
    // this sets day 2.
    request("/htm?_page=start&_cmd=set&_p_id=@0&_p_dob=2.6.2020&_order=" + order());
    EXPECT_EQ(db->getProband(0)->getDOB(), R_Date(2, 6, 2020)) << "a changed date is read day first";
}

TEST_F(PageAdvisor, ANewMeasurementCommentWithoutDateOrAgeIsReported) {
    writePage("typed", "typed$if-input-ignored ignored$end");
    // A comment with no date or age cannot open a measurement, so it is reported as ignored.
    EXPECT_EQ(request("/htm?_page=typed&_cmd=new&_p_id=@0&_m_cmt=kontrola&_order=" + order()), "typed ignored");
    // An empty comment opens nothing and reports nothing.
    EXPECT_EQ(request("/htm?_page=typed&_cmd=new&_p_id=@0&_m_cmt=&_order=" + order()), "typed");
}

TEST_F(PageAdvisor, AValueSentBackAsTheFormShowedItKeepsItsFullPrecision) {
    // Adam's first height, 75.25 cm, is shown as 75.3 (precision 0.1).
    auto height = [&] {
        // getFollowedValue fills h by variable name. -1.0 marks an undefined value so that a lost
        // height fails the comparison.
        R_Number h;
        db->getProband(0)->getFollowedValue(0, "HEIGHT", h);
        return h.isDefined() ? h.get() : -1.0;
    };
    // "75,3" is the text the form shows for 75.25, so the full-precision 75.25 is kept. The
    // comment "ok" in the same request is accepted as well.
    request("/htm?_page=start&_cmd=set&_p_id=@0&_m_id=0&HEIGHT=75,3&_m_cmt=ok&_order=" + order());
    EXPECT_DOUBLE_EQ(height(), 75.25);
    // 75.2 differs from the shown 75.3, so it is stored as typed.
    request("/htm?_page=start&_cmd=set&_p_id=@0&_m_id=0&HEIGHT=75.2&_order=" + order());
    EXPECT_DOUBLE_EQ(height(), 75.2) << "a real change of one step is stored";
}

TEST_F(PageAdvisor, ChoosesTheDefaultPageForANameThatIsNoIdentifier) {
    // A parent path, a space, an empty name and an encoded slash are all not identifiers, so each
    // falls back to the default page "start".
    for (const char* page : {"../start", "a%20b", "", "st%2Fart"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(request(std::string("/htm?_page=") + page), "start:3");
    }
    // With no _page at all the default page is served.
    EXPECT_EQ(request("/htm"), "start:3");
    // _errorpage is used only when a command fails; with no command the requested page is served.
    EXPECT_EQ(request("/htm?_page=child&_errorpage=start"), "child:::") << "no command, no failure";
}

TEST_F(PageAdvisor, MissingTemplateIsReportedAndNothingIsWritten) {
    // A page name that is an identifier but has no template yields an empty result.
    EXPECT_EQ(request("/htm?_page=nosuchpage"), "");
    // begins counts started outputs, and it stays 0: nothing was written before the error was
    // found.
    EXPECT_EQ(out.begins, 0);
    // Exactly one error is reported, kWrongSourceFile with the page name.
    EXPECT_EQ(out.errors,
              (std::vector<std::pair<int, std::string>>{{R_A_Output::kWrongSourceFile, "nosuchpage"}}));

    // With the default page name empty, a request with no page name is served with nothing and
    // reports no error.
    advisor->setDefaultPage("");
    EXPECT_EQ(request("/htm"), "");
    EXPECT_TRUE(out.errors.empty()) << "no page name: nothing at all";
}

TEST_F(PageAdvisor, TempFillsTheTempChildFromTheForm) {
    // The TEMP child has no database id, so $get-proband-id prints empty.
    writePage("temp", "temp:$get-proband-name:$get-proband-id:$get-measure-count:$get-proband-dob");
    // Each _DATE opens a new measurement, and the HEIGHT after it goes into that measurement. The
    // same parameter name may repeat.
    std::string page = request(
        "/temp?_p_sex=f&_p_name=Vera&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=75&_DATE=1.1.2022&HEIGHT=85"
        "&MOTHER_HEIGHT=160&_page=temp");
    EXPECT_EQ(page, "temp:Vera::2:1.1.2020");
    // "f" gives sex 1. Each age is derived from the date of birth, 366/365.25 = 1.002 for the
    // first year, and only heights are filled.
    EXPECT_EQ(describe(advisor->getTempProband(), "Vera"),
              "Vera|1|1.1.2020|160,?,?,\n1.1.2021 1.002 [] 75 ? ?\n1.1.2022 2.001 [] 85 ? ?");

    // Values before any date or age, and a date without a date of birth, open
    // no measurement; an age does.
    request("/temp?_p_sex=M&HEIGHT=70&_DATE=1.1.2021&HEIGHT=71&_AGE=2&WEIGHT=12&_page=temp");
    // "M" gives sex 0, and no name or date of birth was sent.
    EXPECT_EQ(describe(advisor->getTempProband(), ""), "|0||?,?,?,\n1.1.2021 2 [] ? 12 ?");

    // Without a sex the TEMP child stays empty; the page is still produced.
    EXPECT_EQ(request("/temp?_p_name=Nik&_DATE=1.1.2021&HEIGHT=75&_page=temp"), "temp:Nik::0:");

    // Other paths do not show the TEMP child.
    request("/temp?_p_sex=F&_p_name=Vera&_page=temp");
    // The /htm path does not show the TEMP child, so every field is empty even though a TEMP child
    // was just set.
    EXPECT_EQ(request("/htm?_page=temp"), "temp::::");
}

TEST_F(PageAdvisor, XmlReadsTheFirstReadableTempChild) {
    writePage("temp", "temp:$get-proband-dob:$get-measure-count");
    // Sex is absent in the first document, so it cannot become the TEMP child.
    std::string xml1 = "%3Cinfo%20dob%3D%221.1.2019%22/%3E";  // no sex: not readable
    std::string xml2 = "%3Cinfo%20dob%3D%222.2.2019%22%20sex%3D%22female%22/%3E";
    // Both the _XML and the lowercase _xml parameter are read, in order. The second document
    // supplies the date and no measurements.
    EXPECT_EQ(request("/xml?_XML=" + xml1 + "&_xml=" + xml2 + "&_page=temp"), "temp:2.2.2019:0");
    // "female" gives sex 1, as "f" does in the form.
    EXPECT_EQ(advisor->getTempProband().getSex(), 1);
}

TEST_F(PageAdvisor, TempIsMatchedWithoutRegardToCaseAndXmlExactly) {
    writePage("temp", "temp:$get-proband-name:$get-proband-dob");
    // The upper-case path still fills and shows the TEMP child.
    EXPECT_EQ(request("/TEMP?_p_sex=f&_p_name=Vera&_p_dob=1.1.2020&_page=temp"), "temp:Vera:1.1.2020");
    // "/XML" is another path: the TEMP child is neither replaced nor shown.
    std::string xml = "%3Cinfo%20dob%3D%222.2.2019%22%20sex%3D%22female%22/%3E";
    // The upper-case XML path shows no child and leaves the TEMP child in place, as the next line
    // checks.
    EXPECT_EQ(request("/XML?_XML=" + xml + "&_page=temp"), "temp::");
    EXPECT_EQ(advisor->getTempProband().getDOB(), R_Date(1, 1, 2020));
    // The lowercase path reads the document and replaces the TEMP child, whose name is now empty.
    EXPECT_EQ(request("/xml?_XML=" + xml + "&_page=temp"), "temp::2.2.2019");
}

TEST_F(PageAdvisor, ChildTravelsThroughItsQueryTextToTheTempChildUnchanged) {
    writePage("cgi", "$get-proband-cgi");
    writePage("temp", "$get-proband-name|$get-proband-comment");
    int adam = db->findByName("Adam");
    // Both measurement comments of Adam are emptied, so the comparison below covers values, dates
    // and ages with no comments in the records.
    db->getProband(adam)->setRecordComment(0, "");
    db->getProband(adam)->setRecordComment(1, "");
    // Every digit travels: seven decimals came back with six significant digits.
    db->getProband(adam)->setFollowedValue(0, "WEIGHT", R_Number(9.5123457));
    db->getProband(adam)->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.1234567));
    // The page prints the link with & escaped as &amp;, and unescapeAmp restores the raw query.
    std::string link = unescapeAmp(request("/htm?_page=cgi&_p_id=@0"));
    ASSERT_FALSE(link.empty());
    // The link is appended directly before "_page=temp", so it ends with its own separator. The
    // child's comment "prvni" travels with the name.
    EXPECT_EQ(request("/temp?" + link + "_page=temp"), "Adam|prvni");
    // The TEMP child built from the link must describe exactly as the stored child, to every
    // digit.
    EXPECT_EQ(describe(advisor->getTempProband(), "Adam"), describe(*db->getProband(adam), "Adam"));

    // The same from the TEMP child itself.
    std::string again = unescapeAmp(request("/temp?" + link + "_page=cgi"));
    EXPECT_EQ(again, link);

    // The link for the shell's TEMP page.
    std::string full;
    // The static writeCGI builds a complete link with the path and the page name, and returns true
    // on success.
    ASSERT_TRUE(Pelam_Advisor::writeCGI(*db->getProband(adam), "Adam", "prvni", "temp", full));
    EXPECT_EQ(full.substr(0, 6), "/temp?");
    // The page name sits inside the query with separators on both sides.
    EXPECT_NE(full.find("&_page=temp&"), std::string::npos);
    // Requesting the built link directly fills and shows the same TEMP child.
    EXPECT_EQ(request(full), "Adam|prvni");
    EXPECT_EQ(describe(advisor->getTempProband(), "Adam"), describe(*db->getProband(adam), "Adam"));
}

TEST_F(PageAdvisor, SearchSelectsMatchesOrEverythingWhenNothingMatches) {
    writePage("s", "$for-each-selected-proband$get-proband-name,$end$if-searched-not-found !$end");
    // The search text is found inside a name: "ra" selects only Bara.
    EXPECT_EQ(request("/htm?_page=s&_srch=ra"), "Bara,");
    // The match ignores case, and the comment "prvni" is searched as well as the name.
    EXPECT_EQ(request("/htm?_page=s&_srch=PRV"), "Adam,") << "the comment matches too";
    // With no match the list shows every child and the not-found notice.
    EXPECT_EQ(request("/htm?_page=s&_srch=qq"), "Adam,Bara,Cyril, !");
    // Without a search every child is shown and no notice is printed.
    EXPECT_EQ(request("/htm?_page=s"), "Adam,Bara,Cyril,");
}

// A link names one child for the whole run: after additions, renames and
// deletions it opens that child or, when it is gone or the link is of an
// earlier run, the list with a notice; never another child.
TEST_F(PageAdvisor, AnOldLinkOpensItsChildOrTheListNeverAnother) {
    writePage("start", "start:$get-proband-count$if-proband-not-found gone$end");
    writePage("child", "child:$get-proband-name");
    // The id of Bara is taken before any change and reused unchanged throughout the test.
    const std::string bara = "/htm?_page=child&_p_id=" + idOf("Bara");
    EXPECT_EQ(request(bara), "child:Bara");
    // Alena sorts before Bara and shifts her index, yet the old link must still open Bara.
    request("/htm?_page=child&_cmd=new&_p_sex=F&_p_name=Alena&_order=" + order());  // sorts before
    ASSERT_EQ(db->getText(1, 0).str(), "Alena");
    EXPECT_EQ(request(bara), "child:Bara");
    // The rename sorts Bara, now Zora, to the end. The old link follows her under the new name.
    request("/htm?_page=child&_cmd=set&_p_id=" + idOf("Bara") + "&_p_name=Zora&_order=" + order());
    EXPECT_EQ(request(bara), "child:Zora");
    // A command with the id of a deleted child changes nothing and adds no child.
    const std::string zora = idOf("Zora");
    // Deleting her leaves the old link pointing at no child.
    request("/htm?_page=start&_cmd=del&_p_id=" + zora + "&_order=" + order());
    EXPECT_EQ(request(bara), "start:3 gone");
    // A "new" with the id of a deleted child is neither a measurement for another child nor a new
    // child; the list is shown with the notice.
    EXPECT_EQ(request("/htm?_page=child&_cmd=new&_p_sex=F&_p_name=Nova&_p_id=" + zora + "&_order=" + order()),
              "start:3 gone");
    EXPECT_EQ(request("/htm?_page=child&_cmd=set&_p_id=" + zora + "&_p_name=X&_order=" + order()), "start:3 gone");
    // Three children remain, Adam, Alena and Cyril, after all three refused commands.
    EXPECT_EQ(db->getN(), 3);

    // A restart: another codec run, the same file.
    const std::string adam = "/htm?_page=child&_p_id=" + idOf("Adam");
    // Two security objects stand for two runs over the same file. Ids made under one are checked
    // against the other below.
    R_TestSecurity earlier(1), later(2);
    // The advisor is built on *db, so it is destroyed before the database and rebuilt after it.
    advisor.reset();
    db.reset();
    db = std::make_unique<R_A_SimpleDB>(earlier, kb, dir.file("children.dat"), true, nullptr);
    advisor = std::make_unique<Pelam_Advisor>(kb, *db);
    // The same default page and page naming as the fixture, so the same templates are served after
    // the restart.
    advisor->setDefaultPage("start");
    advisor->setPageNaming("", dir.path() + "/", ".htm");
    // Adam's id is taken again under the run of "earlier", so it carries that run's token.
    const std::string adamEarlier = "/htm?_page=child&_p_id=" + idOf("Adam");
    EXPECT_EQ(request(adamEarlier), "child:Adam");
    // The id taken under the fixture's run does not belong to this run and opens the list.
    EXPECT_EQ(request(adam), "start:3 gone") << "an id without this run's token";
    advisor.reset();
    db.reset();
    db = std::make_unique<R_A_SimpleDB>(later, kb, dir.file("children.dat"), true, nullptr);
    advisor = std::make_unique<Pelam_Advisor>(kb, *db);
    advisor->setDefaultPage("start");
    advisor->setPageNaming("", dir.path() + "/", ".htm");
    // Under "later" the id from "earlier" is refused too, so an id is valid only for the run that
    // issued it.
    EXPECT_EQ(request(adamEarlier), "start:3 gone");
}

// A database file that did not load whole cannot be saved: every page says
// so and names the file, and no command is accepted.
TEST_F(PageAdvisor, ADamagedDatabaseIsShownOnEveryPageAndRefusesEveryChange) {
    // The intact file bytes, cut in half below to make a damaged binary database.
    const std::string good = readWholeFile(dir.file("children.dat"));
    struct Case {
        const char* id;
        std::string file;
        std::string bytes;
        bool binary;
    } cases[] = {
        // The path, as the file system gives it in UTF-8, shows in Windows-1250.
        {"truncated-binary", "D\xC4\x9Bti/datab\xC3\xA1ze.dat", good.substr(0, good.size() / 2), true},
        {"broken-xml", "children.xml",
         "<?xml version='1.0' encoding=\"Windows-1250\"?>\n<p_database><p_record><p_name>Adam</p_name>"
         "<p_comment></p_comment><proband></proband></p_record><p_record><p_name>Ba",
         false},
    };
    // The template shows the damage notice with the file name, then the child count of whatever
    // did load.
    writePage("any", "[$if-database-damaged damaged $get-database-file$end]$get-proband-count");
    // The directory for the binary case must exist before the file can be written into it.
    std::filesystem::create_directory(dir.file("D\xC4\x9Bti"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The damaged bytes are written before the database opens them.
        writeWholeFile(dir.file(c.file), c.bytes);
        advisor.reset();
        db.reset();
        // The fixture's database is replaced by one on the damaged file, with the binary flag of
        // the case.
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file(c.file), c.binary, nullptr);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setPageNaming("", dir.path() + "/", ".htm");
        // The loader must report an incomplete load, or the rest of the case tests nothing.
        ASSERT_FALSE(db->isLoadComplete());
        // Whatever part did load stays visible; its count appears on the page.
        const int n = db->getN();
        const std::string before = children();
        std::string file = dir.file(c.file);
        // The binary case's path is expected in the single-byte form the case comment describes,
        // not in the UTF-8 bytes it was created with.
        if (c.binary) file = dir.file("D\xECti/datab\xE1ze.dat");
        const std::string shown = "[ damaged " + file + "]" + std::to_string(n);
        EXPECT_EQ(request("/htm?_page=any"), shown);
        for (const char* command : {"_cmd=new&_p_sex=F&_p_name=Eva", "_cmd=set&_p_id=@0&_p_name=Eva",
                                    "_cmd=del&_p_id=@0", "_cmd=new&_p_id=@0&_m_age=2&HEIGHT=80"}) {
            SCOPED_TRACE(command);
            // Each command, even with a valid order, yields the same damaged page through
            // _errorpage, and the loaded children stay as they were.
            EXPECT_EQ(request("/htm?_page=any&_errorpage=any&" + std::string(command) + "&_order=" + order()),
                      shown);
            EXPECT_EQ(children(), before);
        }
        // The damaged file is not overwritten by any save.
        EXPECT_EQ(readWholeFile(dir.file(c.file)), c.bytes);
    }
}

// A database that another program has open (here: the fixture's own object,
// which holds the file) is shown read only: every page says so and names the
// file, and no command is accepted, so nothing the other acknowledged is lost.
TEST_F(PageAdvisor, ADatabaseOpenInAnotherProgramIsShownReadOnlyAndRefusesEveryChange) {
    const std::string file = readWholeFile(dir.file("children.dat"));
    // The fixture's database already holds this file, so this second opening must report
    // read-only.
    R_A_SimpleDB second(security, kb, dir.file("children.dat"), true, nullptr);
    ASSERT_TRUE(second.isReadOnly());
    Pelam_Advisor other(kb, second);
    other.setPageNaming("", dir.path() + "/", ".htm");
    writePage("any", "[$if-database-read-only read only $get-database-file$end]$get-proband-count");
    const std::string shown = "[ read only " + dir.file("children.dat") + "]" + std::to_string(second.getN());
    // A request helper for the second advisor. It resets the recorded output and parses the query
    // into the fixture's parameter object before handling it.
    auto serve = [&](const std::string& query) {
        out = pagetest::RecordingOutput();
        params.parse(query, "ctx");
        other.handleRequest(params, out, settings);
        return out.page;
    };
    EXPECT_EQ(serve("/htm?_page=any"), shown);
    const int n = second.getN();
    for (const char* command : {"_cmd=new&_p_sex=F&_p_name=Eva", "_cmd=set&_p_id=@0&_p_name=Eva",
                                "_cmd=del&_p_id=@0", "_cmd=new&_p_id=@0&_m_age=2&HEIGHT=80"}) {
        SCOPED_TRACE(command);
        // The order comes from the second advisor's own counter, so a refusal cannot be caused by
        // a stale order.
        std::string order = std::to_string(other.getRequestCounter().getId());
        EXPECT_EQ(serve("/htm?_page=any&_errorpage=any&" + std::string(command) + "&_order=" + order), shown);
        // The child count of the read-only database stays as it was after each command.
        EXPECT_EQ(second.getN(), n);
    }
    // The file bytes are unchanged, so nothing of the other program's data was overwritten.
    EXPECT_EQ(readWholeFile(dir.file("children.dat")), file);
    // The program that holds the file is not touched by any of it.
    EXPECT_EQ(request("/htm?_page=any"), "[]" + std::to_string(db->getN()));
}

TEST_F(PageAdvisor, NamesAndCommentsAreStoredAsTypedAndComeBackInTheForm) {
    // The page shows the stored name and comment escaped, and the typed name inside an attribute.
    writePage("child", "$get-proband-name|$get-proband-comment|<input value=\"$get-typed-proband-name\">");
    struct Case {
        const char* id;
        std::string query;  // name and comment as the browser sends them
        std::string name, comment;
    } cases[] = {
        {"quotes-tags-ampersand", "_p_name=O%27Neil+%22Pepa%22+%3Cb%3E+%26+syn&_p_cmt=a%3Cb%3Ec%26d%27e",
         "O'Neil \"Pepa\" <b> & syn", "a<b>c&d'e"},
        {"trimmed", "_p_name=+++Eva++Nov%E1+&_p_cmt=%09x%0Ay", "Eva Nov\xE1", "x y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        request("/htm?_page=child&_cmd=new&_p_sex=F&" + c.query + "&_order=" + order());
        // Lookup by the decoded name fails if the stored name kept escapes or blanks. On failure
        // the children are printed.
        int i = db->findByName(c.name.c_str());
        ASSERT_GE(i, 0) << children();
        EXPECT_EQ(db->getText(i, 1).str(), c.comment);
    }
    int i = db->findByName("O'Neil \"Pepa\" <b> & syn");
    // On output the apostrophe becomes &#39; and the quote, tag and ampersand their named
    // entities, in both the text and the attribute.
    EXPECT_EQ(request("/htm?_page=child&_p_id=" + idAt(i)),
              "O&#39;Neil &quot;Pepa&quot; &lt;b&gt; &amp; syn|a&lt;b&gt;c&amp;d&#39;e|"
              "<input value=\"O&#39;Neil &quot;Pepa&quot; &lt;b&gt; &amp; syn\">");

    // The XML form keeps them too.
    R_A_SimpleDB xml(security, kb, dir.file("typed.xml"), false, nullptr);
    for (int k = 0; k < db->getN(); ++k) {
        // addRecord returns the index of the new record, used for setting its texts.
        int j = xml.addRecord(db->getProband(k)->getSex());
        xml.setText(j, 1, db->getText(k, 1).c_str());
        xml.setText(j, 0, db->getText(k, 0).c_str());
    }
    // The save must succeed, or the reload below compares nothing.
    ASSERT_TRUE(xml.save());
    // Reading the XML file back must give the same names and comments in the same order.
    R_A_SimpleDB again(security, kb, dir.file("typed.xml"), false, nullptr);
    ASSERT_EQ(again.getN(), db->getN());
    for (int k = 0; k < db->getN(); ++k) {
        EXPECT_EQ(again.getText(k, 0).str(), db->getText(k, 0).str());
        EXPECT_EQ(again.getText(k, 1).str(), db->getText(k, 1).str());
    }
}

// A form with a field that is not understood stores nothing, names the field
// and comes back as it was typed.
TEST_F(PageAdvisor, AFieldNotUnderstoodStoresNothingAndIsNamed) {
    // The error page shows the labels of the fields not understood, then every field as typed. The
    // measurement fields show only when the command was not applied.
    writePage("form", "[$get-ignored-fields]$get-typed-proband-name|$get-typed-proband-dob|"
                      "$if-command-not-applied$get-typed-measure-date|$get-typed-measure-age|$end"
                      "$for-each-followed$get-typed-followed-value,$end");
    struct Case {
        const char* id;
        std::string query;  // without _order
        std::string page;
    } cases[] = {
        {"blank-name", "_cmd=new&_p_sex=F&_p_name=+++&_p_dob=1.1.2020",
         "[Jm\xE9no]   |1.1.2020|||,,,"},
        {"no-name", "_cmd=new&_p_sex=F&_p_dob=1.1.2020", "[Jm\xE9no]|1.1.2020|||,,,"},
        {"measurement-in-the-future", "_cmd=new&_p_sex=F&_p_name=Eva&_m_date=2.6.2024&HEIGHT=80",
         "[Datum m\xEC\xF8" "en\xED]Eva||2.6.2024||80,,,"},
        {"measurement-before-birth", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=1.1.2020&_m_date=31.12.2019&HEIGHT=50",
         "[Datum m\xEC\xF8" "en\xED]Eva|1.1.2020|31.12.2019||50,,,"},
        {"birth-in-the-future", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=2.6.2024",
         "[Datum narozen\xED]Eva|2.6.2024|||,,,"},
        {"negative-age", "_cmd=new&_p_sex=F&_p_name=Eva&_m_age=-1&WEIGHT=3",
         "[V\xECk]Eva|||-1|,3,,"},
        {"several-fields-by-their-labels", "_cmd=new&_p_sex=F&_p_name=Eva&_m_age=1&HEIGHT=abc&WEIGHT=x",
         "[Vyska, Hmotnost]Eva|||1|abc,x,,"},
        {"existing-child-future-measurement", "_cmd=new&_p_id=@0&_m_date=1.1.2030&HEIGHT=95",
         "[Datum m\xEC\xF8" "en\xED]Adam|1.6.2020|1.1.2030||95,,,"},
        {"birth-after-a-measurement", "_cmd=set&_p_id=@0&_p_dob=2.6.2021&_p_name=Adam+B",
         "[Datum narozen\xED]Adam B|2.6.2021|||,,,"},
        // A character outside the code page comes back as the reference the
        // browser sent, so the browser shows it as typed.
        {"typed-reference-comes-back-as-typed", "_cmd=new&_p_sex=F&_p_name=Nguy%26%237877%3Bn&_p_dob=x",
         "[Jm\xE9no (znaky, kter\xE9 nelze ulo\x9Eit: &#7877;), Datum narozen\xED]Nguy&#7877;n|x|||,,,"},
        {"february-29-of-1900", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=29.2.1900",
         "[Datum narozen\xED]Eva|29.2.1900|||,,,"},
        {"february-29-of-2100", "_cmd=new&_p_id=@0&_m_date=29.2.2100&HEIGHT=95",
         "[Datum m\xEC\xF8" "en\xED]Adam|1.6.2020|29.2.2100||95,,,"},
        // Adam is 4.000 years old today.
        {"age-above-the-age-today", "_cmd=new&_p_id=@0&_m_age=4.001&WEIGHT=16", "[V\xECk]Adam|1.6.2020||4.001|,16,,"},
        {"correction-to-an-age-above-the-age-today", "_cmd=set&_p_id=@0&_m_id=1&_m_date=&_m_age=40",
         "[V\xECk]Adam|1.6.2020||40|90.0,,nemocne,"},
        {"age-above-the-age-today-by-the-birth-date-of-the-form",
         "_cmd=new&_p_id=@0&_m_age=3.5&WEIGHT=14&_p_dob=2.12.2020", "[V\xECk]Adam|2.12.2020||3.5|,14,,"},
        {"set-before-birth", "_cmd=set&_p_id=@0&_m_id=0&_m_date=1.1.2019&_p_name=Adam+B",
         "[Datum m\xEC\xF8" "en\xED]Adam B|1.6.2020|1.1.2019|0.999|75.3,9.5,,"},
        // A field holds one whole number or date: a typo is never read as
        // the number it begins with.
        {"two-numbers", "_cmd=new&_p_id=@0&_m_age=2&HEIGHT=12+5", "[Vyska]Adam|1.6.2020||2|12 5,,,"},
        {"letters-after", "_cmd=new&_p_id=@0&_m_age=2&WEIGHT=75abc", "[Hmotnost]Adam|1.6.2020||2|,75abc,,"},
        {"two-points", "_cmd=new&_p_id=@0&_m_age=2&HEIGHT=1.5.5", "[Vyska]Adam|1.6.2020||2|1.5.5,,,"},
        {"age-of-a-point", "_cmd=new&_p_id=@0&_m_age=.&WEIGHT=4", "[V\xECk]Adam|1.6.2020||.|,4,,"},
        {"age-too-large", "_cmd=new&_p_id=@0&_m_age=1e308&WEIGHT=4", "[V\xECk]Adam|1.6.2020||1e308|,4,,"},
        {"age-infinite", "_cmd=new&_p_id=@0&_m_age=-inf&WEIGHT=4", "[V\xECk]Adam|1.6.2020||-inf|,4,,"},
        {"year-0001", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=1.1.0001", "[Datum narozen\xED]Eva|1.1.0001|||,,,"},
        {"date-with-text-after", "_cmd=new&_p_id=@0&_m_date=1.1.2022x&HEIGHT=80",
         "[Datum m\xEC\xF8" "en\xED]Adam|1.6.2020|1.1.2022x||80,,,"},
    };
    // Each case starts from the three fresh children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        freshChildren();
        const std::string before = children();
        // A refused command serves _errorpage instead of the child page, so the expectations show
        // the form.
        std::string page = request("/htm?_page=child&_errorpage=form&" + c.query + "&_order=" + order());
        EXPECT_EQ(page, c.page);
        // A refused form stores no part of itself, not even the fields that were valid.
        EXPECT_EQ(children(), before) << "nothing stored";
    }
    // The same measurement dated today is stored.
    request("/htm?_page=child&_cmd=new&_p_id=@0&_m_date=1.6.2024&HEIGHT=95&_order=" + order());
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 3);
    // Blanks at the ends and a decimal comma are no typo; nor is a date
    // written with blanks after its points.
    request("/htm?_page=child&_cmd=new&_p_id=@0&_m_date=+2.+1.+2024+&HEIGHT=+95%2C5+&_order=" + order());
    ASSERT_EQ(db->getProband(0)->getRecordCount(), 4);
    R_Number height;
    // The new record falls before today's record, so it takes index 2 in the age order.
    db->getProband(0)->getFollowedValue(2, "HEIGHT", height);  // records in order of age
    EXPECT_EQ(height.get(), 95.5);
    EXPECT_EQ(db->getProband(0)->getRecordDate(2), R_Date(2, 1, 2024));
}

// Both sides of each limit of a form, today 1.6.2024: Adam, born 1.6.2020,
// is 4.000 years old; dates are days of the Gregorian calendar; names and
// comments hold at most 2048 characters.
TEST_F(PageAdvisor, EachLimitOfAFormIsTakenOnItsSide) {
    writePage("typed", "typed$if-input-ignored ignored [$get-ignored-fields]$end");
    // 2048 characters is the most a name or comment may hold.
    const std::string longest(2048, 'x');
    struct Case {
        const char* id;
        std::string query;  // without _order
        std::string page;
    } cases[] = {
        {"age-of-today", "_cmd=new&_p_id=@0&_m_age=4&WEIGHT=16", "typed"},
        {"age-a-day-ahead", "_cmd=new&_p_id=@0&_m_age=4.003&WEIGHT=16", "typed ignored [V\xECk]"},
        {"age-far-ahead", "_cmd=new&_p_id=@0&_m_age=150&WEIGHT=16", "typed ignored [V\xECk]"},
        {"age-without-birth-date", "_cmd=new&_p_id=@1&_m_age=40&WEIGHT=60", "typed"},
        {"february-29-of-a-leap-year", "_cmd=new&_p_id=@0&_m_date=29.2.2024&WEIGHT=16", "typed"},
        {"february-28-of-1900", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=28.2.1900", "typed"},
        {"february-29-of-1900", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=29.2.1900",
         "typed ignored [Datum narozen\xED]"},
        {"february-29-of-2000", "_cmd=new&_p_sex=F&_p_name=Eva&_p_dob=29.2.2000", "typed"},
        {"longest-name", "_cmd=new&_p_sex=F&_p_name=" + longest, "typed"},
        {"name-too-long", "_cmd=set&_p_id=@0&_p_name=" + longest + "y",
         "typed ignored [Jm\xE9no (del\x9A\xED ne\x9E 2048 znak\xF9)]"},
        {"longest-comment", "_cmd=new&_p_sex=F&_p_name=Eva&_p_cmt=" + longest, "typed"},
        {"comment-too-long", "_cmd=new&_p_sex=F&_p_name=Eva&_p_cmt=%20" + longest + "y",
         "typed ignored [Pozn\xE1mka (del\x9A\xED ne\x9E 2048 znak\xF9)]"},
        {"measurement-comment-too-long", "_cmd=new&_p_id=@0&_m_age=3&_m_cmt=" + longest + "y",
         "typed ignored [Pozn\xE1mka k m\xEC\xF8" "en\xED (del\x9A\xED ne\x9E 2048 znak\xF9)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        freshChildren();
        const std::string before = children();
        EXPECT_EQ(request("/htm?_page=typed&" + c.query + "&_order=" + order()), c.page);
        // Each case stores something exactly when the page reports nothing ignored.
        EXPECT_EQ(children() != before, c.page == "typed") << "stored exactly when accepted";
    }
    // Stored whole.
    EXPECT_EQ(db->getText(0, R_A_Database::kCommentText).str(), "prvni");
    request("/htm?_page=typed&_cmd=set&_p_id=@0&_p_cmt=" + longest + "&_order=" + order());
    // The whole 2048-character comment is stored and read back without cuts.
    EXPECT_EQ(db->getText(0, R_A_Database::kCommentText).str(), longest);
}

// A date of birth that makes the child younger today than an undated
// measurement's age puts that measurement in the future: it is refused.
TEST_F(PageAdvisor, ABirthDateThatPutsAnUndatedMeasurementAheadIsRefused) {
    writePage("typed", "typed$if-input-ignored ignored [$get-ignored-fields]$end");
    // Bara, without a birth date, measured at 3.001 years.
    ASSERT_EQ(request("/htm?_page=typed&_cmd=new&_p_id=@1&_m_age=3.001&WEIGHT=14&_order=" + order()), "typed");
    // Born 2.6.2021 she is 2.998 today; born 1.6.2021, 3.001.
    EXPECT_EQ(request("/htm?_page=typed&_cmd=set&_p_id=@1&_p_dob=2.6.2021&_order=" + order()),
              "typed ignored [Datum narozen\xED]");
    // The refused date of birth is not stored; Bara still has none.
    EXPECT_FALSE(db->getProband(1)->getDOB().isDefined());
    EXPECT_EQ(request("/htm?_page=typed&_cmd=set&_p_id=@1&_p_dob=1.6.2021&_order=" + order()), "typed");
    // The date that keeps the measurement no later than today is accepted.
    EXPECT_EQ(db->getProband(1)->getDOB(), R_Date(1, 6, 2021));
}

// Adam's visits: 1.6.2021 (75.25 cm, 9.5 kg) and 1.12.2022 at 2.5 years (90
// cm, healthy, "kontrola"). A new visit on the occasion of one of them may
// fill its empty fields; one that would replace a stored value or comment is
// refused, names the visit and its fields and keeps the form as typed.
TEST_F(PageAdvisor, ANewMeasurementFillsTheStoredOneOfItsOccasionButNeverReplacesIt) {
    // The page lists the occupied fields, then the stored visit that blocked the command: its
    // position, date and id. The typed comment and values follow when the command was not applied.
    writePage("occ", "[$get-occupied-fields]$if-measure-occupied #$get-measure-order $get-measure-date "
                     "$get-measure-id$end|$if-command-not-applied$get-typed-measure-comment$end|"
                     "$if-command-not-applied$for-each-followed$get-typed-followed-value,$end$end");
    struct Case {
        const char* id;
        std::string query;  // a "new" of Adam, without _order
        std::string page;
        // 0 means the command was refused and Adam must be unchanged; otherwise it is his record
        // count afterwards.
        int records;  // Adam's visits afterwards; 0: nothing stored
    } cases[] = {
        {"other-value-on-the-date", "_m_date=1.12.2022&HEIGHT=91&WEIGHT=13",
         "[Vyska] #2 1.12.2022 1||91,13,,", 0},
        {"other-comment-on-the-date", "_m_date=1.12.2022&_m_cmt=odpoledne&HEIGHT=",
         "[Pozn\xE1mka k m\xEC\xF8" "en\xED] #2 1.12.2022 1|odpoledne|,,,", 0},
        {"other-value-by-age", "_m_age=2.502&HEIGHT=91", "[Vyska] #2 1.12.2022 1||91,,,", 0},
        {"empty-fields-filled", "_m_date=1.12.2022&WEIGHT=13&HEIGHT=", "[]||", 2},
        {"stored-values-typed-again", "_m_date=1.12.2022&HEIGHT=90&_m_cmt=kontrola&WEIGHT=13", "[]||", 2},
        {"value-sent-back-as-shown", "_m_date=1.6.2021&HEIGHT=75.3", "[]||", 2},
        {"the-next-day", "_m_date=2.12.2022&HEIGHT=91&_m_cmt=odpoledne", "[]||", 3},
        {"a-day-older-by-age", "_m_age=2.503&HEIGHT=91", "[]||", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        freshChildren();
        const std::string before = describe(*db->getProband(0), "Adam");
        EXPECT_EQ(request("/htm?_page=child&_errorpage=occ&_cmd=new&_p_id=@0&" + c.query + "&_order=" + order()),
                  c.records ? "child:Adam:" + std::to_string(c.records) + ":" : c.page);
        if (c.records == 0) {
            EXPECT_EQ(describe(*db->getProband(0), "Adam"), before);
        } else {
            EXPECT_EQ(db->getProband(0)->getRecordCount(), c.records);
        }
    }
    // The weight filled in, nothing else changed.
    freshChildren();
    // Sending the stored height 90 again with a new weight fills only the weight.
    request("/htm?_page=child&_cmd=new&_p_id=@0&_m_date=1.12.2022&WEIGHT=13&HEIGHT=90&_order=" + order());
    EXPECT_EQ(describe(*db->getProband(0), "Adam"),
              "Adam|0|1.6.2020|165,1,?,\n1.6.2021 0.999 [] 75.25 9.5 ?\n1.12.2022 2.5 [kontrola] 90 13 1");
    // An undated visit at 3 years takes the date of a visit of its occasion.
    request("/htm?_page=child&_cmd=new&_p_id=@0&_m_age=3&WEIGHT=14&_order=" + order());
    request("/htm?_page=child&_cmd=new&_p_id=@0&_m_date=1.6.2023&HEIGHT=95&_order=" + order());
    // The two requests make one visit, not two, so Adam has three records.
    ASSERT_EQ(db->getProband(0)->getRecordCount(), 3);
    EXPECT_EQ(db->getProband(0)->getRecordDate(2), R_Date(1, 6, 2023));
    // The joined visit takes the date, its age becomes 1095/365.25 = 2.998, and it keeps both the
    // height and the weight.
    EXPECT_EQ(describe(*db->getProband(0), "").substr(describe(*db->getProband(0), "").rfind('\n') + 1),
              "1.6.2023 2.998 [] 95 14 ?");
}

// Characters that Windows-1250 lacks reach the program as numeric references
// (the pages are Windows-1250): a field holding them is refused with the
// characters named, and the form shows them again as typed.
TEST_F(PageAdvisor, CharactersOutsideTheCodePageAreNamedAndComeBackAsTyped) {
    writePage("form", "[$get-ignored-fields]<input value=\"$get-typed-proband-name\">"
                      "<input value=\"$if-command-not-applied$get-typed-measure-comment$end\">"
                      "$if-command-not-applied$for-each-followed$get-typed-followed-value,$end$end");
    // Prefix of the note that names the characters outside the code page.
    const std::string cannot = "znaky, kter\xE9 nelze ulo\x9Eit: ";
    struct Case {
        const char* id;
        std::string query;  // without _order
        std::string page;
    } cases[] = {
        {"unicode-minus", "_cmd=new&_p_id=@0&_m_age=3&HEIGHT=%26%238722%3B80",
         "[Vyska (" + cannot + "&#8722;)]<input value=\"Adam\"><input value=\"\">&#8722;80,,,"},
        {"arabic-digits", "_cmd=new&_p_id=@0&_m_age=3&WEIGHT=%26%231640%3B%26%231632%3B",
         "[Hmotnost (" + cannot + "&#1640; &#1632;)]<input value=\"Adam\"><input value=\"\">,&#1640;&#1632;,,"},
        {"name-and-comment", "_cmd=new&_p_sex=F&_p_name=Nguy%26%237877%3Bn+%26%23x4E2D%3B+%22a%22&_m_age=1"
                             "&_m_cmt=%26%2320013%3B%26%2320013%3B",
         "[Jm\xE9no (" + cannot + "&#7877; &#20013;), Pozn\xE1mka k m\xEC\xF8" "en\xED (" + cannot +
             "&#20013;)]<input value=\"Nguy&#7877;n &#20013; &quot;a&quot;\"><input value=\"&#20013;&#20013;\">,,,"},
        // A reference to a character of the code page is text the user typed.
        {"typed-reference", "_cmd=new&_p_id=@0&_m_age=3&HEIGHT=%26%23345%3B",
         "[Vyska]<input value=\"Adam\"><input value=\"\">&amp;#345;,,,"},
    };
    // These cases share one database. Since each stores nothing, each later case starts from the
    // same children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Snapshot for proving that the refused command stored nothing.
        const std::string before = children();
        EXPECT_EQ(request("/htm?_page=child&_errorpage=form&" + c.query + "&_order=" + order()), c.page);
        EXPECT_EQ(children(), before) << "nothing stored";
    }
    // Without them the same name is stored.
    request("/htm?_page=child&_cmd=new&_p_sex=F&_p_name=Nguyen+%22a%22&_order=" + order());
    EXPECT_GE(db->findByName("Nguyen \"a\""), 0);
}

TEST_F(PageAdvisor, SearchIgnoresTheCaseOfCzechLetters) {
    writePage("s", "$for-each-selected-proband$get-proband-name,$end$if-searched-not-found !$end");
    // Names in the page code page, added for case-insensitive search.
    addChild("\x8A\x8D" "astn\xE1", 1);  // Šťastná
    addChild("\xC8" "ERN\xDD", 0);       // ČERNÝ
    // Lower-case search text finds the upper-case stored letters.
    EXPECT_EQ(request("/htm?_page=s&_srch=%9A%9Dast"), "\x8A\x8D" "astn\xE1,");
    EXPECT_EQ(request("/htm?_page=s&_srch=%E8ern%FD"), "\xC8" "ERN\xDD,");
    // A search holding a character reference matches nobody, so all five children are listed with
    // the notice.
    EXPECT_EQ(request("/htm?_page=s&_srch=Ng%26%237877%3B"), "Adam,Bara,Cyril,\xC8" "ERN\xDD,\x8A\x8D" "astn\xE1, !");
}
