// Template tokeniser: command names after '$', the block scan that pairs
// block commands with their $else and $end, block parsers over a stretch of
// the enclosing text, whole-file reading and the cache of templates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "r_a_parser.h"
#include "r_a_templatecache.h"
#include "r_testtemp.h"

namespace {
// Reads the command after the '$' that starts text; gives the name and what
// the parser has not read yet.
void commandOf(const std::string& text, std::string& name, std::string& rest) {
    R_A_Parser p = R_A_Parser::fromText(text);
    ASSERT_EQ(p.getChar(), '$');
    char buffer[R_A_Parser::kCommandBufferSize];
    int n = p.readCommand(buffer);
    name.assign(buffer, static_cast<size_t>(n));
    rest.clear();
    while (p.isMore()) rest.push_back(p.getChar());
}

std::string all(R_A_Parser& p) {
    std::string out;
    p.reset();
    while (p.isMore()) out.push_back(p.getChar());
    return out;
}
}  // namespace

TEST(TemplateParser, ReadsCommandNamesInEachForm) {
    const std::string forty(40, 'a');
    struct Case {
        const char* id;
        std::string text, name, rest;
    } cases[] = {
        {"doubled", "$$b", "$", "b"},
        {"letters", "$get-proband-count. x", "get-proband-count", ". x"},
        {"parens", "$(get-proband-count)x", "get-proband-count", "x"},
        {"parens-unclosed", "$(abc", "abc", ""},
        {"blank", "$ x", "", " x"},
        {"end-of-text", "$", "", ""},
        {"digits-end-name", "$abc1", "abc", "1"},
        {"forty-one-letters", "$" + forty + "bc", forty, "bc"},
        {"parens-forty-one", "$(" + forty + "bc)", forty, "c)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string name, rest;
        commandOf(c.text, name, rest);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(TemplateParser, FindsElseAndEndOfTheBlockAtDepthZero) {
    struct Case {
        const char* id;
        std::string body;  // text after the block command
        int elsePos, endPos;
    } cases[] = {
        {"plain", " A $end tail", -1, 3},
        {"else", " A $else B $end", 3, 11},
        {"nested-if", " $if-x a $else b $end $END", -1, 22},
        {"nested-for", "$for-each-measure $end$else$End", 22, 27},
        {"case-blind", " $ELSE $eNd", 1, 7},
        {"doubled-dollar-if", " $$if $end", -1, 6},
        {"doubled-dollar-end", " a$$end b $end", -1, 10},
        {"parens-not-seen", " $(if-x) $end", -1, 9},
        {"word-longer", " $endless $end", -1, 10},
        {"unclosed", " $if-x $end", -1, -1},
        {"none", "no block", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_A_Parser p = R_A_Parser::fromText(c.body);
        int elsePos = 99, endPos = 99;
        EXPECT_EQ(p.findBlock(elsePos, endPos), c.endPos >= 0);
        EXPECT_EQ(elsePos, c.elsePos);
        EXPECT_EQ(endPos, c.endPos);
    }
}

TEST(TemplateParser, BlockParsersShowTheThenAndElsePartsAndSkipMovesPastEnd) {
    R_A_Parser p = R_A_Parser::fromText("$if-x A $else B $end tail");
    char name[R_A_Parser::kCommandBufferSize];
    p.getChar();
    p.readCommand(name);
    R_A_Parser thenPart(p, true);
    R_A_Parser elsePart(p, false);
    ASSERT_TRUE(thenPart.isOk());
    ASSERT_TRUE(elsePart.isOk());
    EXPECT_EQ(all(thenPart), " A ");
    EXPECT_EQ(all(elsePart), " B ");
    p.skipBlock();
    std::string rest;
    while (p.isMore()) rest.push_back(p.getChar());
    EXPECT_EQ(rest, " tail");
}

TEST(TemplateParser, ElsePartIsEmptyWithoutElseAndBlockWithoutEndIsNotOk) {
    R_A_Parser p = R_A_Parser::fromText(" A $end");
    R_A_Parser elsePart(p, false);
    EXPECT_TRUE(elsePart.isOk());
    EXPECT_FALSE(elsePart.isMore());

    R_A_Parser open = R_A_Parser::fromText(" A no end");
    R_A_Parser body(open, true);
    EXPECT_FALSE(body.isOk());
    open.skipBlock();
    EXPECT_EQ(open.getPosition(), 0);
}

TEST(TemplateParser, FileParserReadsTheWholeFileOrIsNotOk) {
    R_TestTempDir dir;
    std::string bytes("a\0$b\xE8", 5);
    writeWholeFile(dir.file("t.htm"), bytes);
    R_A_Parser p(dir.file("t.htm"));
    ASSERT_TRUE(p.isOk());
    EXPECT_EQ(all(p), bytes);

    R_A_Parser moved(std::move(p));
    EXPECT_EQ(all(moved), bytes);

    R_A_Parser missing(dir.file("none.htm"));
    EXPECT_FALSE(missing.isOk());
    EXPECT_FALSE(missing.isMore());
    R_A_Parser folder(dir.path());
    EXPECT_FALSE(folder.isOk());
}

TEST(TemplateParserDeath, GetCharPastTheEndBreaksThePrecondition) {
    R_A_Parser p = R_A_Parser::fromText("");
    EXPECT_DEATH(p.getChar(), "isMore\\(\\)");
}

// The cache gives the file's present text: after an edit of the same size
// right away, a replacement by rename and a deletion; a later use of an
// unchanged file gives the same text, and files are kept apart by name.
TEST(TemplateCache, GivesThePresentTextOfEachFile) {
    R_TestTempDir dir;
    R_A_TemplateCache cache;
    std::string a = dir.file("a.htm"), b = dir.file("b.htm");
    writeWholeFile(a, "one $x");
    writeWholeFile(b, "other");
    auto text = [&](const std::string& file) {
        auto t = cache.open(file);
        return t ? std::string(t->text()) : std::string("<not ok>");
    };
    EXPECT_EQ(text(a), "one $x");
    EXPECT_EQ(text(b), "other");
    EXPECT_EQ(text(a), "one $x");
    EXPECT_EQ(cache.size(), 2u);
    writeWholeFile(a, "two $y");  // same size, same second
    EXPECT_EQ(text(a), "two $y");
    writeWholeFile(dir.file("new.htm"), "three");
    ASSERT_EQ(std::rename(dir.file("new.htm").c_str(), a.c_str()), 0);
    EXPECT_EQ(text(a), "three");
    ASSERT_EQ(std::remove(a.c_str()), 0);
    EXPECT_EQ(text(a), "<not ok>");
    EXPECT_EQ(cache.size(), 1u) << "a file that is gone is forgotten";
    EXPECT_EQ(text(dir.path()), "<not ok>");
    EXPECT_EQ(text(b), "other");
}

// A template in use keeps its text even when the cache reads a newer one meanwhile.
TEST(TemplateCache, ATemplateKeepsItsTextWhenTheFileChanges) {
    R_TestTempDir dir;
    R_A_TemplateCache cache;
    writeWholeFile(dir.file("t.htm"), "before");
    auto first = cache.open(dir.file("t.htm"));
    writeWholeFile(dir.file("t.htm"), "after!");
    auto second = cache.open(dir.file("t.htm"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), "before");
    EXPECT_EQ(second->text(), "after!");
}
