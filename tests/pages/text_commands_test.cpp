// The template commands of knowledge texts: the list of titled texts, their
// names, ids and meta lines, their conditions for the current child, and
// get-text rendering a text as HTML into the page.
#include <gtest/gtest.h>

#include <string>

#include "advisor_fixture.h"

namespace {

class TextCommands : public pagetest::TextsFixture {};
}  // namespace

TEST_F(TextCommands, WriteWhatTheTemplateAsks) {
    struct Case {
        const char* id;
        std::string text, query, page;
    } cases[] = {
        {"titled-texts", "$for-each-text[$get-text-id|$get-text-name|$get-text-meta]$end", "",
         "[ALL|Vse &amp; jine|Kazdy druh bloku][OTHER|Jiny|][FEMALE_ONLY|Divky|]"},
        {"outside-a-text", "[$get-text-id$get-text-name$get-text$if-text-available x$else y$end]", "", "[]"},
        {"text-by-id", "[$get-text-id]", "_t_id=OTHER", "[OTHER]"},
        {"unknown-id", "[$get-text-id]", "_t_id=other", "[]"},
        {"available-for-a-boy", "$for-each-text$if-text-available $get-text-id$end$end", "_p_id=@0", " ALL OTHER"},
        {"available-for-a-girl", "$for-each-text$if-text-available $get-text-id$end$end", "_p_id=@1",
         " ALL OTHER FEMALE_ONLY"},
        // IS_PROBAND is 0 for the empty proband of a page without a child.
        {"available-without-child", "$for-each-text$if-text-available $get-text-id$end$end", "", " OTHER"},
        {"get-text", "$get-text", "_t_id=OTHER", "<p>Vlozeny text</p>"},
        {"get-text-for-a-boy", "$get-text", "_t_id=ALL&_p_id=@0",
         "<h1>Nadpis &amp; &quot;uvozovky&quot;</h1><h2>Jen chlapci</h2><p>Text <b>tucne</b> a <i>kurziva</i>, "
         "vyska <font color=red>90.0 cm</font>, odkaz <a href=\"/htm?_p_id=@0&amp;_t_id=OTHER&amp;_page=t&amp;\">"
         "(*)</a> a <a href=\"http://example.org/?a=1&amp;b=2\">[*]</a>.</p><hr />"
         "<center><img src=\"http://127.0.0.1/kb/obrazek\"></img></center><p>Vlozeny text</p>"},
        {"get-text-without-child", "$get-text", "_t_id=FEMALE_ONLY", "<p>Pro divky</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(render(c.text, c.query), c.page);
        EXPECT_TRUE(out.errors.empty()) << out.errors.front().second;
    }
}

TEST_F(TextCommands, InsertCycleIsLoggedToThePage) {
    EXPECT_EQ(render("$get-text", "_t_id=CYCLE_A"), "<p>A</p><p>B</p>");
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].first, R_A_Output::kTooDeepRecurse);
    EXPECT_EQ(out.errors[0].second, "text CYCLE_B inserts text CYCLE_A, which is already being shown; the insert is left out");
}

// A link inside a text leads to the same page and child only: after a
// measurement was added, following it repeats neither the command, its
// request stamp nor the typed values. On "/temp" the child travels in the
// request, so its description stays in the link.
TEST_F(TextCommands, LinksInTextsCarryOnlyThePageAndTheChild) {
    const std::string link = "<a href=\"/htm?_p_id=@0&amp;_t_id=OTHER&amp;_page=t&amp;\">";
    writePage("t", "$get-text");
    std::string page = request("/htm?_page=t&_t_id=ALL&_p_id=@0&_cmd=new&_order=" + order() +
                               "&_m_date=1.1.2024&_m_cmt=x&HEIGHT=99&WEIGHT=15&_errorpage=t&_srch=a&_top=5");
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 3) << "the add was made";
    EXPECT_NE(page.find(link), std::string::npos) << page;
    // Following the link shows the text again and changes nothing.
    page = request("/htm?_p_id=@0&_t_id=OTHER&_page=t&");
    EXPECT_EQ(page, "<p>Vlozeny text</p>");
    EXPECT_EQ(db->getProband(0)->getRecordCount(), 3);

    page = request("/temp?_page=t&_t_id=ALL&_p_name=Eva&_p_sex=M&_p_dob=1.1.2020&_DATE=1.1.2021&HEIGHT=74&_cmd=x");
    EXPECT_NE(page.find("<a href=\"/temp?_t_id=OTHER&amp;_p_name=Eva&amp;_p_dob=1.1.2020&amp;_p_sex=M&amp;"
                        "_page=t&amp;_DATE=1.1.2021&amp;HEIGHT=74&amp;\">"),
              std::string::npos)
        << page;
}
