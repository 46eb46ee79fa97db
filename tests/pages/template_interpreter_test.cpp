// Template interpreter and command table: template text -> page over one
// fixture of three children, with the errors that the sink receives: syntax
// forms, letter case, long names, blocks, nesting and its depth limit, the
// loop context, the output filter and the escaping of user texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "advisor_fixture.h"

namespace {
using pagetest::AdvisorFixture;
using Errors = std::vector<std::pair<int, std::string>>;

// With 2 levels and "X" the result is "$if-any-probands $if-any-probands X$end$end". The space
// after each opener is output, so n levels put n spaces before the body.
std::string nested(int levels, const std::string& body) {
    std::string t;
    for (int i = 0; i < levels; ++i) t += "$if-any-probands ";
    t += body;
    for (int i = 0; i < levels; ++i) t += "$end";
    return t;
}

class TemplateInterpreter : public AdvisorFixture {
protected:
    void SetUp() override {
        AdvisorFixture::SetUp();
        // Every case sees the same three children, so the counts and ids in the expectations hold.
        fillThree();
    }
};
}  // namespace

TEST_F(TemplateInterpreter, WritesEachTemplateAsExpected) {
    // Names keep at most 40 letters. In "forty-one-letters" the first 40 are read as an unknown
    // name and reported, and the 41st letter is written as text.
    const std::string forty(40, 'a');
    // errors lists the expected (code, name) pairs in the order the sink receives them. Code 4
    // comes with unknown names, 2 with an unclosed block, and 1 when seventeen levels exceed the
    // nesting limit and everything below the sixteenth is dropped.
    struct Case {
        const char* id;
        std::string text, query, page;
        Errors errors;
    } cases[] = {
        {"plain-text", "<p>a</p>\n", "", "<p>a</p>\n", {}},
        {"doubled-dollar", "a$$b", "", "a$b", {}},
        {"parens", "$(get-proband-count)x", "", "3x", {}},
        {"letters-end-at-dot", "$get-proband-count.", "", "3.", {}},
        {"upper-case", "$GET-PROBAND-COUNT", "", "3", {}},
        {"mixed-case", "$Get-Proband-Count", "", "3", {}},
        {"forty-one-letters", "$" + forty + "a", "", "a", {{4, forty}}},
        {"unknown", "x$nope y", "", "x y", {{4, "nope"}}},
        {"empty-name", "$ x", "", " x", {{4, ""}}},
        {"end-outside-block", "x$end", "", "x", {{4, "end"}}},
        {"if-then", "$if-any-probands A $else B $end.", "", " A .", {}},
        {"if-else", "$if-searched-not-found A $else B $end.", "", " B .", {}},
        {"if-without-else-false", "[$if-searched-not-found A$end]", "", "[]", {}},
        {"nested-loops",
         "$for-each-proband[$get-proband-name:$for-each-measure($get-measure-order)$end]$end",
         "",
         "[Adam:(1)(2)][Bara:][Cyril:]",
         {}},
        {"first-end-closes-inner", "$for-each-proband$for-each-measure*$end-$end", "", "**---", {}},
        {"unclosed-block", "x$if-any-probands A", "", "x A", {{2, "n/a"}}},
        {"doubled-dollar-in-block", "$if-any-probands a$$if b $end.", "", " a$if b .", {}},
        // The text goes on right after "$end", whatever letters follow it, and a
        // '$' inside a name in parentheses can end a block.
        {"end-then-dash", "$if-any-probands A$end-x", "", " A-x", {}},
        {"end-inside-parens", "$if-any-probands A$(x$end)B$end C", "", " A)B C", {{4, "x"}, {4, "end"}}},
        {"sixteen-levels", nested(16, "X"), "", std::string(16, ' ') + "X", {}},
        {"seventeen-levels", nested(17, "X"), "", std::string(16, ' '), {{1, "n/a"}}},
        {"name-outside-context", "[$get-proband-name]", "", "[]", {}},
        {"name-selected", "[$get-proband-name]", "_p_id=@0", "[Adam]", {}},
        {"ids", "$for-each-proband$get-proband-id,$end", "", "@0,@1,@2,", {}},
        {"index", "$for-each-proband$get-proband-index,$end", "", "1,2,3,", {}},
        {"dob-today-version",
         "$get-proband-dob $get-today-date $get-program-version",
         "_p_id=@0",
         "1.6.2020 1.6.2024 v1.5r1",
         {}},
        {"file-info", "$get-file-comment/$get-file-copyright", "", "pages_kb.xml/pelam2002 tests", {}},
        {"sex",
         "$for-each-proband$if-proband-sex-male M$else$if-proband-sex-female F$else ?$end$end$end",
         "",
         " M F ?",
         {}},
        {"anamnestic-values",
         "$for-each-anamnestic$get-anamnestic-id=$get-anamnestic-value;$end",
         "_p_id=@0",
         "MOTHER_HEIGHT=165;DELIVERY=spontanni;MENARCHE=;",
         {}},
        {"anamnestic-relevant-for-boy",
         "$for-each-anamnestic$if-anamnestic-relevant$get-anamnestic-id,$end$end",
         "_p_id=@0",
         "MOTHER_HEIGHT,DELIVERY,",
         {}},
        {"anamnestic-outside-loop", "$if-anamnestic-defined A$else B$end.", "_p_id=@0", ".", {}},
        {"list-items",
         "$for-each-anamnestic$for-each-list-item[$get-list-item-name=$get-list-item-value"
         "$if-list-item-selected*$end]$end$end",
         "_p_id=@0",
         "[spontanni=1*][cisarsky rez=2]",
         {}},
        {"anamnestic-range",
         "$for-each-anamnestic$if-anamnestic-min$(get-anamnestic-min)-$get-anamnestic-max;$end$end",
         "",
         "100-220;1-2;",
         {}},
        {"followed-values",
         "$for-each-measure$for-each-followed$get-followed-value,$end;$end",
         "_p_id=@0",
         "75.3,9.5,,;90.0,,nemocne,;",
         {}},
        {"followed-names",
         "$for-each-followed$get-followed-id:$get-followed-name ($get-followed-unit);$end",
         "",
         "HEIGHT:Vyska (cm);WEIGHT:Hmotnost (kg);HEALTH:Zdravi ();",
         {}},
        {"measure-fields",
         "$for-each-measure$get-measure-id/$get-measure-date/$get-measure-age/$get-measure-age-rounded/"
         "$get-measure-comment;$end",
         "_p_id=@0",
         "0/1.6.2021/0.999/1.00 r./;1/1.12.2022/2.5/2.50 r./kontrola;",
         {}},
        {"measure-selected", "[$get-measure-date]", "_p_id=@0&_m_id=1", "[1.12.2022]", {}},
        {"measure-out-of-range", "[$get-measure-date]", "_p_id=@0&_m_id=2", "[]", {}},
        {"measure-loop-without-proband", "a$for-each-measure X$end b", "", "a b", {}},
        {"counts", "$get-proband-measure-count/$get-measure-count", "_p_id=@0", "2/2", {}},
        {"force-proband-reset",
         "$get-proband-name|$if-any-probands$force-proband-reset$end|$get-proband-name|",
         "_p_id=@0",
         "Adam|||",
         {}},
        {"searched-not-found",
         "$if-searched-not-found none $end$for-each-selected-proband$get-proband-name$end",
         "_srch=zzz",
         " none AdamBaraCyril",
         {}},
        {"searched",
         "$for-each-proband$if-proband-is-selected$get-proband-name$end$end",
         "_srch=ADA",
         "Adam",
         {}},
        {"searched-text",
         "[$get-searched-text|$get-searched-text-cgi]",
         "_srch=a%20b%E8",
         "[a b\xE8|a%20b%E8]",
         {}},
        {"no-searched-text", "[$get-searched-text|$get-searched-text-cgi]", "", "[|]", {}},
        {"urls-and-css",
         "$get-knowledge-base-url $get-page-base-url [$get-user-css]",
         "",
         "http://127.0.0.1/kb/ http://127.0.0.1/pages/ []",
         {}},
        {"cgi-of-girl", "$get-proband-cgi", "_p_id=@1", "_p_name=Bara&amp;_p_sex=F&amp;_p_cmt=&amp;", {}},
        {"cgi-without-sex", "[$get-proband-cgi]", "_p_id=@2", "[]", {}},
        {"xml-without-sex", "[$get-proband-xml]", "_p_id=@2", "[]", {}},
        {"text-loop-without-texts", "[$for-each-text X$end]", "", "[]", {}},
        {"text-commands-without-text",
         "[$get-text-name$get-text$if-text-available A$else B$end]",
         "_t_id=x",
         "[]",
         {}},
    };
    // The expectations assume out.errors holds only the errors of the latest render.
    // "first-end-closes-inner" gives "**---": Adam's two measures print "**", then each of the
    // three children adds "-".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(render(c.text, c.query), c.page);
        EXPECT_EQ(out.errors, c.errors);
    }
}

TEST_F(TemplateInterpreter, CommandOutputCannotOpenTagsOrLeaveQuotedAttributes) {
    // The query must carry Bara's id as the database writes it.
    std::string bara = idOf("Bara");
    int i = db->findByName("Bara");
    // The stored name holds a double quote, an apostrophe, a tag and an entity.
    db->setText(i, 0, "x\" onfocus=\"alert('1')\" <b>&amp;");
    std::string page = render("<input value=\"$get-proband-name\">", "_p_id=" + bara);
    // Each quote, apostrophe, angle bracket and ampersand is escaped. The stored "&amp;" becomes
    // "&amp;amp;", so user text is escaped as raw characters, not read as markup.
    EXPECT_EQ(page, "<input value=\"x&quot; onfocus=&quot;alert(&#39;1&#39;)&quot; &lt;b&gt;&amp;amp;\">");

    // The search text is URL-decoded first and then escaped, so it cannot close the single-quoted
    // attribute.
    page = render("<a title='$get-searched-text'>", "_srch=%27%3E%3Cscript%3E");
    EXPECT_EQ(page, "<a title='&#39;&gt;&lt;script&gt;'>");
}

TEST_F(TemplateInterpreter, ProbandXmlIsWrittenAsEscapedTextWhateverItsLength) {
    std::string page = render("$get-proband-xml", "_p_id=@0");
    EXPECT_EQ(page.find('<'), std::string::npos);
    EXPECT_NE(page.find("&lt;info dob=&quot;1.6.2020&quot; sex=&quot;male&quot;"), std::string::npos) << page;

    // A child whose XML does not fit 8192 bytes is still written whole.
    R_Proband& adam = *db->getProband(0);
    // Day 1 + d % 28, month 1 + d % 12 and year 2030 + d / 12 together determine d, so all 300
    // records get distinct dates. The last one, d = 299, gives 20.12.2054.
    for (int d = 0; d < 300; ++d) {
        int r = adam.addRecord(R_Number(), R_Date(1 + d % 28, 1 + d % 12, 2030 + d / 12));
        adam.setFollowedValue(r, "HEIGHT", R_Number(100 + d * 0.1));
        adam.setRecordComment(r, "a long comment that makes the record's XML longer");
    }
    page = render("$get-proband-xml", "_p_id=@0");
    // Even past 8192 bytes the XML's closing element is present, so the output is not cut off at a
    // fixed buffer size.
    EXPECT_GT(page.size(), 8192u);
    EXPECT_NE(page.find("&lt;/data&gt;"), std::string::npos);
    page = render("$get-proband-xml-escaped", "_p_id=@0");
    EXPECT_GT(page.size(), 24576u);
    // The escaped form ends with the URL-encoded closing element, so its tail also survives.
    EXPECT_EQ(page.substr(page.size() - 11), "%3C/data%3E");
}

TEST_F(TemplateInterpreter, WindowShowsItsSizeOfTheSelectedChildrenAndPagesOnBySize) {
    // 117 children plus the fixture's three makes 120.
    for (int i = 0; i < 117; ++i) addChild(("Z" + std::to_string(1000 + i)).c_str(), i % 2);
    ASSERT_EQ(db->getN(), 120);
    const std::string t =
        "$for-each-selected-proband-in-window$get-proband-index,$end|$if-window-previous P$end"
        "$if-window-next N$end|$get-window-top-previous|$get-window-top-next";
    auto indexes = [](int first, int last) {
        std::string s;
        for (int i = first; i <= last; ++i) s += std::to_string(i) + ",";
        return s;
    };
    // By default a window holds 50. In "between-pages", _top=70 shows 71 to 120, with previous top
    // 20 and next top 70. When there is no next page, the next top stays at the current one.
    // _top=500 falls back to 100 and a negative top to 0. Z10 matches Z1000 to Z1099, indexes 4 to
    // 103, so its second window 54 to 103 has no next page.
    struct Case {
        const char* id;
        std::string query, page;
    } cases[] = {
        {"first-page", "", indexes(1, 50) + "| N|0|50"},
        {"second-page", "_top=50", indexes(51, 100) + "| P N|0|100"},
        {"last-page", "_top=100", indexes(101, 120) + "| P|50|100"},
        {"between-pages", "_top=70", indexes(71, 120) + "| P|20|70"},
        {"beyond-the-end-shows-the-last-page", "_top=500", indexes(101, 120) + "| P|50|100"},
        {"negative-top", "_top=-5", indexes(1, 50) + "| N|0|50"},
        // Paging counts the selected children: one hit has no next page.
        {"one-hit", "_srch=Z1001", "5,||0|0"},
        {"hundred-hits-second-page", "_srch=Z10&_top=50", indexes(54, 103) + "| P|0|50"},
        {"hundred-hits-first-page", "_srch=Z10", indexes(4, 53) + "| N|0|50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(render(t, c.query), c.page);
    }
    // Ten per page: _top=10 shows 11 to 20, with previous top 0 and next top 20.
    settings.setInt(R_A_SetupFile::findIntKey("probands-per-page"), 10);
    EXPECT_EQ(render(t, "_top=10"), indexes(11, 20) + "| P N|0|20");
}

TEST_F(TemplateInterpreter, SmallDatabaseShowsAllRecordsWithoutPagingLinks) {
    const std::string t =
        "$for-each-selected-proband-in-window$get-proband-name,$end|$if-window-previous P$end$if-window-next "
        "N$end|";
    // Three records fit one window, so neither link appears, whether _top is given or not.
    EXPECT_EQ(render(t, "_top=0"), "Adam,Bara,Cyril,||");
    EXPECT_EQ(render(t), "Adam,Bara,Cyril,||");
}

// Every command of the template language, in the letters form, block commands
// closed by $end: none is unknown to the interpreter.
TEST_F(TemplateInterpreter, EveryCommandNameIsKnown) {
    std::istringstream names(
        "for-each-proband for-each-selected-proband for-each-selected-proband-in-window "
        "for-each-text for-each-measure for-each-anamnestic for-each-followed for-each-list-item "
        "if-proband-defined if-proband-is-selected if-proband-dob-defined if-proband-sex-male "
        "if-proband-sex-female if-any-probands if-any-measures if-searched-not-found "
        "if-command-refused if-input-ignored if-save-failed if-measure-date-defined "
        "if-text-available if-list-item-selected if-anamnestic-defined if-anamnestic-list "
        "if-anamnestic-real if-anamnestic-has-help if-anamnestic-relevant if-anamnestic-min "
        "if-anamnestic-max if-followed-defined if-followed-list if-followed-real "
        "if-followed-has-help if-followed-relevant if-followed-min if-followed-max "
        "if-window-previous if-window-next get-proband-name get-proband-comment get-proband-dob "
        "get-proband-id get-proband-index get-proband-count get-proband-measure-count "
        "get-measure-count get-measure-date get-measure-age get-measure-age-rounded "
        "get-measure-comment get-measure-id get-measure-order get-command-order get-proband-xml "
        "get-proband-xml-escaped get-proband-cgi get-anamnestic-name get-anamnestic-unit "
        "get-anamnestic-id get-anamnestic-help-id get-anamnestic-value get-anamnestic-min "
        "get-anamnestic-max get-followed-name get-followed-unit get-followed-id get-followed-help-id "
        "get-followed-value get-followed-min get-followed-max get-list-item-name get-list-item-value "
        "get-text-name get-text-id get-text-meta get-text get-file-comment get-file-copyright "
        "get-program-version get-searched-text get-searched-text-cgi get-knowledge-base-url "
        "get-page-base-url get-today-date get-user-css get-window-top-previous get-window-top-next "
        "if-proband-not-found if-database-damaged if-command-not-applied get-database-file "
        "get-ignored-fields get-typed-proband-name get-typed-proband-comment get-typed-proband-dob "
        "get-typed-measure-date get-typed-measure-age get-typed-measure-comment "
        "get-typed-anamnestic-value get-typed-followed-value if-typed-sex-male if-typed-sex-female "
        "if-typed-list-item-selected force-proband-reset if-measure-occupied get-occupied-fields");
    // Block commands get " x$end" so each one is closed. The query selects Adam and measure 1, so
    // commands that need a child or a measure have one.
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        std::string text = "$" + name;
        // starts_with needs C++20.
        if (name.starts_with("if-") || name.starts_with("for-")) text += " x$end";
        render(text, "_p_id=@0&_m_id=1");
        EXPECT_EQ(out.errors, Errors{});
    }
}
