// The template commands of variables: each anamnestic command and its
// followed twin read the variable of their own loop (and, for values, the
// child and, when followed, the measurement), and nothing outside it; the
// list items of either side; and every command name of the template
// language is known to the interpreter.
#include <gtest/gtest.h>

#include <string>

#include "advisor_fixture.h"

namespace {

// Every command of one side, each output or condition marked; {side} stands
// for "anamnestic" or "followed".
std::string everyCommandOf(const std::string& side) {
    std::string t =
        "[$get-S-id|$get-S-name|$get-S-unit|$get-S-help-id|$get-S-value|$get-S-min|$get-S-max|"
        "$if-S-defined d$end$if-S-list l$end$if-S-real r$end$if-S-has-help h$end"
        "$if-S-relevant s$else -s$end$if-S-min m$end$if-S-max M$end]";
    for (size_t at = t.find("-S-"); at != std::string::npos; at = t.find("-S-", at))
        t.replace(at, 3, "-" + side + "-");
    return t;
}

class VariableCommands : public pagetest::TextsFixture {
protected:
    // Its variables carry help ids: MOTHER_HEIGHT and WEIGHT name texts of the
    // file, DELIVERY and HEALTH name none.
};
}  // namespace

TEST_F(VariableCommands, EachSideReadsTheVariableOfItsOwnLoop) {
    struct Case {
        const char* id;
        std::string text, query, page;
    } cases[] = {
        {"anamnestic-of-a-boy", "$for-each-anamnestic" + everyCommandOf("anamnestic") + "$end", "_p_id=@0",
         "[MOTHER_HEIGHT|Vyska matky|cm|OTHER|165|100|220| d r h s m M]"
         "[DELIVERY|Porod||NOWHERE|spontanni|1|2| d l s m M][MENARCHE|Menarche|r.|||?|?| r -s]"},
        {"anamnestic-of-a-girl", "$for-each-anamnestic" + everyCommandOf("anamnestic") + "$end", "_p_id=@1",
         "[MOTHER_HEIGHT|Vyska matky|cm|OTHER||100|220| r h s m M]"
         "[DELIVERY|Porod||NOWHERE||1|2| l s m M][MENARCHE|Menarche|r.|||?|?| r s]"},
        {"anamnestic-without-sex", "$for-each-anamnestic" + everyCommandOf("anamnestic") + "$end", "_p_id=@2",
         "[MOTHER_HEIGHT|Vyska matky|cm|OTHER||100|220| r h -s m M]"
         "[DELIVERY|Porod||NOWHERE||1|2| l -s m M][MENARCHE|Menarche|r.|||?|?| r -s]"},
        {"anamnestic-without-child", "$for-each-anamnestic" + everyCommandOf("anamnestic") + "$end", "",
         "[MOTHER_HEIGHT|Vyska matky|cm|OTHER||100|220| r h m M]"
         "[DELIVERY|Porod||NOWHERE||1|2| l m M][MENARCHE|Menarche|r.|||?|?| r]"},
        {"followed-of-a-measurement", "$for-each-followed" + everyCommandOf("followed") + "$end",
         "_p_id=@0&_m_id=1",
         "[HEIGHT|Vyska|cm||90.0|30|250| d r s m M][WEIGHT|Hmotnost|kg|ALL||?|?| r h s]"
         "[HEALTH|Zdravi||NOWHERE|nemocne|0|1| d l s m M]"},
        {"followed-without-measurement", "$for-each-followed" + everyCommandOf("followed") + "$end",
         "_p_id=@0",
         "[HEIGHT|Vyska|cm|||30|250| r s m M][WEIGHT|Hmotnost|kg|ALL||?|?| r h s]"
         "[HEALTH|Zdravi||NOWHERE||0|1| l s m M]"},
        {"anamnestic-in-followed-loop", "$for-each-followed" + everyCommandOf("anamnestic") + "$end",
         "_p_id=@0", "[|||||||][|||||||][|||||||]"},
        {"followed-in-anamnestic-loop", "$for-each-anamnestic" + everyCommandOf("followed") + "$end",
         "_p_id=@0&_m_id=1", "[|||||||][|||||||][|||||||]"},
        {"outside-loops", everyCommandOf("anamnestic") + everyCommandOf("followed"), "_p_id=@0&_m_id=1",
         "[|||||||][|||||||]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(render(c.text, c.query), c.page);
        EXPECT_TRUE(out.errors.empty());
    }
}

TEST_F(VariableCommands, ListItemsAreOfTheAnamnesticListFirstThenOfTheFollowed) {
    const std::string items =
        "$for-each-list-item[$get-list-item-name=$get-list-item-value$if-list-item-selected*$end]$end";
    struct Case {
        const char* id;
        std::string text, query, page;
    } cases[] = {
        {"followed", "$for-each-followed" + items + "$end", "_p_id=@0&_m_id=1", "[zdrave=0][nemocne=1*]"},
        {"followed-without-measurement", "$for-each-followed" + items + "$end", "_p_id=@0",
         "[zdrave=0][nemocne=1]"},
        {"both-lists-anamnestic-wins",
         "$for-each-anamnestic$if-anamnestic-list$for-each-followed$if-followed-list" + items +
             "$end$end$end$end",
         "_p_id=@0&_m_id=1", "[spontanni=1*][cisarsky rez=2]"},
        {"real-anamnestic-gives-way-to-followed-list",
         "$for-each-anamnestic$if-anamnestic-real$for-each-followed$if-followed-list" + items +
             "$end$end$end$end",
         "_p_id=@0&_m_id=1", "[zdrave=0][nemocne=1*][zdrave=0][nemocne=1*]"},
        {"outside-loops", "[$get-list-item-name$get-list-item-value$if-list-item-selected x$else y$end]",
         "_p_id=@0", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(render(c.text, c.query), c.page);
        EXPECT_TRUE(out.errors.empty());
    }
}

// A form of both sides, shown again after a value that is no number: each
// value and list choice as typed; the same page after a plain request shows
// what is stored.
TEST_F(VariableCommands, TypedFormShowsEachSideAsTypedOnlyWhenTheCommandWasNotApplied) {
    const std::string form =
        "$for-each-anamnestic[$get-typed-anamnestic-value$for-each-list-item"
        "$if-typed-list-item-selected($get-list-item-name)$end$end]$end|"
        "$for-each-followed[$get-typed-followed-value$for-each-list-item"
        "$if-typed-list-item-selected($get-list-item-name)$end$end]$end";
    EXPECT_EQ(
        render(form, "_cmd=set&_p_id=@0&_m_id=1&MOTHER_HEIGHT=170&DELIVERY=2&HEALTH=0&WEIGHT=abc&_order=" +
                         order()),
        "[170][2(cisarsky rez)][]|[90.0][abc][0(zdrave)]");
    EXPECT_EQ(db->getProband(0)->getAnamnesticValue(0).get(), 165) << "nothing stored";
    EXPECT_EQ(render(form, "_p_id=@0&_m_id=1"), "[165][spontanni(spontanni)][]|[90.0][][nemocne(nemocne)]");
}
