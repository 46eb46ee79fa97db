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
