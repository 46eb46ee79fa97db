// Equations: translation of formula source texts, slot assignment, expansion
// back to source form and the binary form.
#include <gtest/gtest.h>

#include <string>

#include "r_a_errorreporter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_equationtranslator.h"
#include "r_xmltextoutputbuffer.h"
#include "test_statistics.h"

namespace {

// Statistic ids are positions in this list, so HEIGHT is 0, WEIGHT 1 and BMI 5, as the LoadText
// test checks; source texts match these names in any case.
const TestStatistics& stats() {
    static const TestStatistics s{"HEIGHT", "WEIGHT", "AA", "BB", "HT", "BMI"};
    return s;
}

struct TranslateCase {
    const char* id;
    const char* source;
    const char* translated;  // nullptr: the translation fails
};

}  // namespace

// Each distinct reference gets the next slot letter, and its methods leave the text. Keywords map
// as lt <, gt >, gteq >=, lteq <=, and or @ &, or |, not !, # <>, all and always 1, male $M,
// female $F, age_today $A, is_proband $I. "HT2" gives "@A2" because a digit ends the name HT.
// Blanks are dropped, and numbers, exponents and function names pass through in upper case.
TEST(EquationTranslator, TranslatesSourceTextsToTheCompactForm) {
    const TranslateCase cases[] = {
        {"compare-and-sex", "height:sd lt -2 and Male", "@A<-2&$M"},
        {"hash-is-not-equal", "weight # 0", "@A<>0"},
        {"at-is-and", "AA @ BB", "@A&@B"},
        {"keywords", "all always gteq lteq gt or not female age_today is_proband", "11>=<=>|!$F$A$I"},
        {"functions", "exp(height) + pi * sdp(1) - ln(2) ^ abs(log(3)) / psd(sin(cos(4)))",
         "EXP(@A)+PI*SDP(1)-LN(2)^ABS(LOG(3))/PSD(SIN(COS(4)))"},
        {"methods-in-brackets", "HEIGHT:AGE_ABOVE[2.5] > 1", "@A>1"},
        {"bracket-exponent", "height:x_window[-1e-2] = 1", "@A=1"},
        {"digit-ends-identifier", "HT2", "@A2"},
        {"number-exponent-sign", "weight gt 1e-5", "@A>1E-5"},
        {"number-plus-exponent", "2.5E+3 lt height", "2.5E+3<@A"},
        {"white-space-runs", "  height\t\n gt\r 1  ", "@A>1"},
        {"question-mark", "height:defined ? 1", "@A?1"},
        {"no-method-colon", "height: gt 1", "@A>1"},
        {"unknown-method", "HEIGHT:FOO", nullptr},
        {"unknown-variable", "LENGTH gt 1", nullptr},
        {"unclosed-parenthesis", "(height gt 1", nullptr},
        {"unopened-parenthesis", "height gt 1)", nullptr},
        {"blanks-only", "   \t ", nullptr},
        {"empty", "", nullptr},
        {"unbalanced-bracket", "HEIGHT:AGE_ABOVE[2.5", nullptr},
        {"letter-in-bracket", "HEIGHT:AGE_ABOVE[2x]", nullptr},
        {"foreign-character", "height gt 1;", nullptr},
        {"high-byte", "height gt \xe8", nullptr},
        {"one-letter-unknown", "H", nullptr},
    };
    // A fresh translator per case, since slots persist across translate calls on one translator.
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.id);
        R_EquationTranslator tr;
        bool ok = tr.translate(c.source, stats());
        // A failed translation must add no equation.
        if (!c.translated) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(tr.getEqCount(), 0);
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(tr.getEqCount(), 1);
        EXPECT_EQ(tr.getText(0), c.translated);
    }
}

TEST(EquationTranslator, MissingTextFails) {
    R_EquationTranslator tr;
    EXPECT_FALSE(tr.translate(nullptr, stats()));
}

// Slots persist across calls. A reference equal to an earlier one, in any case, reuses its slot,
// and its methods are stored as one definition joined by spaces. height:P gets slot B and plain
// height a third slot with an empty definition, so the third call's "height:" and "height" both
// find slot C.
TEST(EquationTranslator, ReusesTheSlotOfAnEqualReference) {
    R_EquationTranslator tr;
    ASSERT_TRUE(tr.translate("height:sd:last_defined gt HEIGHT:SD:LAST_DEFINED", stats()));
    ASSERT_TRUE(tr.translate("Height:P and height:sd:last_defined and height", stats()));
    EXPECT_EQ(tr.getText(0), "@A>@A");
    EXPECT_EQ(tr.getText(1), "@B&@A&@C");
    ASSERT_EQ(tr.getVarCount(), 3);
    EXPECT_EQ(tr.getSlotName(0), "HEIGHT");
    EXPECT_EQ(tr.getSlotDefinition(0), "SD LAST_DEFINED");
    EXPECT_EQ(tr.getSlotDefinition(1), "P");
    EXPECT_EQ(tr.getSlotDefinition(2), "");
    // A reference without methods and one ending in ':' share their slot.
    ASSERT_TRUE(tr.translate("height: + height", stats()));
    EXPECT_EQ(tr.getText(2), "@C+@C");
}

// The 26 references differ only by window argument, so they fill A to Z. height:x_window[2] then
// equals the third of them and reuses its slot, while x_window[99] would need a 27th slot and
// fails.
TEST(EquationTranslator, RefusesATwentySeventhSlot) {
    R_EquationTranslator tr;
    std::string text;
    const char* windows[] = {"X_WINDOW", "AGE_WINDOW"};
    for (int i = 0; i < 26; ++i) {
        text += i ? " + " : "";
        text += "height:" + std::string(windows[i % 2]) + "[" + std::to_string(i) + "]";
    }
    ASSERT_TRUE(tr.translate(text.c_str(), stats()));
    EXPECT_EQ(tr.getVarCount(), 26);
    EXPECT_EQ(tr.getText(0).substr(tr.getText(0).size() - 2), "@Z");
    EXPECT_TRUE(tr.translate("height:x_window[2]", stats()));
    EXPECT_FALSE(tr.translate("height:x_window[99]", stats()));
}

// A word must be a whole method name, with or without a bracket argument; a shortened name, an
// extended name and the empty word are refused.
TEST(EquationTranslator, MethodWordsNeedAWholeMethodName) {
    EXPECT_TRUE(R_EquationTranslator::isMethodWord("AGE_ABOVE[2.5]"));
    EXPECT_TRUE(R_EquationTranslator::isMethodWord("IS_LAST_VISIT"));
    EXPECT_FALSE(R_EquationTranslator::isMethodWord("AGE_ABOV[2.5]"));
    EXPECT_FALSE(R_EquationTranslator::isMethodWord("SDX"));
    EXPECT_FALSE(R_EquationTranslator::isMethodWord(""));
}

// Slots follow first appearance: bmi:sd is A and weight:p is B. VariableId gives the statistic's
// position and Definition the methods in upper case, and the whole text becomes one method.
TEST(Equation, LoadTextResolvesSlotsToVariableIndexes) {
    R_Equation eq;
    ASSERT_TRUE(eq.LoadText("bmi:sd lt -2 and weight:p gt 3", stats()));
    EXPECT_TRUE(eq.IsOk());
    EXPECT_EQ(eq.MethodCount(), 1);
    EXPECT_EQ(eq.Method(0).str(), "@A<-2&@B>3");
    ASSERT_EQ(eq.VariableCount(), 2);
    EXPECT_EQ(eq.VariableId(0), 5);
    EXPECT_EQ(eq.Definition(0).str(), "SD");
    EXPECT_EQ(eq.VariableId(1), 1);
    EXPECT_EQ(eq.Definition(1).str(), "P");
}

TEST(Equation, LoadTextFailsOnABadText) {
    R_Equation eq;
    EXPECT_FALSE(eq.LoadText("height gt (", stats()));
    EXPECT_FALSE(eq.IsOk());
}

// Expanding and then loading the expansion must give the same compact text, slot ids and
// definitions.
TEST(Equation, ExpandGivesTheSourceFormThatTranslatesBackToTheSameSlots) {
    const char* sources[] = {
        "height:sd lt -2 and Male",
        "HEIGHT:SD:LAST_DEFINED LT -2 AND MALE",
        "weight # 0 or (bmi:p gteq 97 and not female)",
        "height:age_above[2.5] + height + HEIGHT:P*2.5E-3 ? age_today * is_proband",
    };
    for (const char* src : sources) {
        SCOPED_TRACE(src);
        R_Equation eq;
        ASSERT_TRUE(eq.LoadText(src, stats()));
        std::string expanded;
        ASSERT_TRUE(eq.Expand(0, expanded, stats()));
        R_Equation again;
        ASSERT_TRUE(again.LoadText(expanded.c_str(), stats()));
        EXPECT_EQ(again.Method(0), eq.Method(0));
        ASSERT_EQ(again.VariableCount(), eq.VariableCount());
        for (int i = 0; i < eq.VariableCount(); ++i) {
            EXPECT_EQ(again.VariableId(i), eq.VariableId(i));
            EXPECT_EQ(again.Definition(i), eq.Definition(i));
        }
    }
}

// Expand writes every slot as NAME: plus its methods joined by ':', keeping the colon when there
// are none ("WEIGHT:"). Operators stay in compact form and $M becomes MALE. ExpandFirst gives the
// same text.
TEST(Equation, ExpandWritesIdentifiersMethodsAndPlaceholders) {
    R_Equation eq;
    ASSERT_TRUE(eq.LoadText("height:sd lt -2 and Male", stats()));
    std::string out;
    EXPECT_TRUE(eq.Expand(0, out, stats()));
    EXPECT_EQ(out, "HEIGHT:SD<-2&MALE");

    R_Equation plain;
    ASSERT_TRUE(plain.LoadText("weight + height:sd:last_defined", stats()));
    ASSERT_TRUE(plain.Expand(0, out, stats()));
    EXPECT_EQ(out, "WEIGHT:+HEIGHT:SD:LAST_DEFINED");
    plain.ExpandFirst(out, stats());
    EXPECT_EQ(out, "WEIGHT:+HEIGHT:SD:LAST_DEFINED");
}

namespace {

// A hand-made binary equation: slot count, slot variables and definitions,
// and one translated text.
std::string binaryEquation(int vars, const std::vector<int>& ids, const std::string& text) {
    // Writes the type code, a byte 1, the slot count, a method count of 1, the slot ids, one "SD"
    // definition per id and then the text. Nothing here ties the slot count to the ids or to the
    // slots the text uses, so the tests can read equations that Expand must reject.
    R_BufferOutputStream out;
    out.putByte(R_Equation::kTypeCode);
    out.putByte(1);
    R_Integer(vars).write(out);
    R_Integer(1).write(out);
    for (int id : ids) R_Integer(id).write(out);
    for (size_t i = 0; i < ids.size(); ++i) R_String("SD").write(out);
    R_String(text).write(out);
    return out.data();
}

// Reads an equation from bytes; the stream's ok flag.
bool readEquation(const std::string& bytes, R_Equation& eq) {
    // ReadBinary only clears ok on failure, so ok starts true.
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    eq.ReadBinary(in, ok);
    return ok;
}

}  // namespace

// Expand returns false when a slot lies past the slot count, a placeholder is unknown, a statistic
// id lies past the list, or '@' ends the text. Such a mark writes nothing while the rest is still
// written, so "$X1" leaves "1". ExpandFirst gives an empty text instead.
TEST(Equation, ExpandMarksSlotsAndPlaceholdersOutsideTheTableInvalid) {
    const struct {
        const char* id;
        std::string bytes;
        const char* partial;
    } cases[] = {
        {"slot-beyond-count", binaryEquation(2, {0, 1}, "@A+@B+@C"), "HEIGHT:SD+WEIGHT:SD+"},
        {"unknown-placeholder", binaryEquation(0, {}, "$X1"), "1"},
        {"variable-beyond-statistics", binaryEquation(1, {40}, "@A"), ""},
        {"at-the-end", binaryEquation(0, {}, "1@"), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Equation eq;
        ASSERT_TRUE(readEquation(c.bytes, eq));
        std::string out;
        EXPECT_FALSE(eq.Expand(0, out, stats()));
        EXPECT_EQ(out, c.partial);
        eq.ExpandFirst(out, stats());
        EXPECT_EQ(out, "");
    }
}

// The definition keeps its spaces ("SD AGE_ABOVE[2]"), and nothing is left in the stream, so
// reading consumes exactly what WriteBinary wrote.
TEST(Equation, BinaryFormRoundTrips) {
    R_Equation eq;
    ASSERT_TRUE(eq.LoadText("height:sd:age_above[2] lt -2 and weight", stats()));
    R_BufferOutputStream out;
    eq.WriteBinary(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Equation back;
    back.ReadBinary(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(back.IsOk());
    EXPECT_EQ(back.Method(0), eq.Method(0));
    ASSERT_EQ(back.VariableCount(), 2);
    EXPECT_EQ(back.VariableId(0), 0);
    EXPECT_EQ(back.Definition(0).str(), "SD AGE_ABOVE[2]");
    EXPECT_EQ(back.VariableId(1), 1);
    EXPECT_EQ(in.remaining(), 0);
}

// A default equation is not ok and writes only two bytes; reading them keeps the stream ok but
// leaves the equation not ok.
TEST(Equation, NotOkEquationIsWrittenAsItsMarkAlone) {
    R_Equation empty;
    R_BufferOutputStream out;
    empty.WriteBinary(out);
    EXPECT_EQ(out.data(), std::string("\x06\x00", 2));
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Equation back;
    back.ReadBinary(in, ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(back.IsOk());
}

// Thirty "1" strings follow the counts, so only the counts decide each failure: more than 26 or
// negative slots, no or negative methods, or a method count beyond the data. A wrong type byte or
// a lone byte fails too. Each must clear ok and leave the equation not ok.
TEST(Equation, ReadBinaryRejectsDamagedCounts) {
    auto withCounts = [](int vars, int meths) {
        R_BufferOutputStream out;
        out.putByte(R_Equation::kTypeCode);
        out.putByte(1);
        R_Integer(vars).write(out);
        R_Integer(meths).write(out);
        for (int i = 0; i < 30; ++i) R_String("1").write(out);
        return out.data();
    };
    const struct {
        const char* id;
        std::string bytes;
    } cases[] = {
        {"27-slots", withCounts(27, 1)},
        {"negative-slots", withCounts(-1, 1)},
        {"no-methods", withCounts(0, 0)},
        {"negative-methods", withCounts(0, -5)},
        {"more-methods-than-bytes", withCounts(0, 100000000)},
        {"wrong-type", std::string("\x07\x01", 2)},
        {"truncated-mark", std::string("\x06", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Equation eq;
        EXPECT_FALSE(readEquation(c.bytes, eq));
        EXPECT_FALSE(eq.IsOk());
    }
}

namespace {

struct XmlLoad {
    bool ok;
    std::string errors;
};

// Returns the load result together with the reporter's collected text, which the tests search for
// messages.
XmlLoad loadXml(R_Equation& eq, const char* text) {
    R_A_ErrorReporter reporter;
    bool ok = eq.LoadXML(text, stats(), &reporter);
    return {ok, reporter.getText()};
}

}  // namespace

// Each compute element gives two methods, its condition and then its body; without an if attribute
// the condition is "1". Entities are decoded before translation, and slots are shared across
// elements: HEIGHT:SD is A, height:p B, weight C and weight:p D, so VariableId(2) is WEIGHT's 1.
TEST(Equation, LoadXmlTranslatesConditionAndMethodPairs) {
    R_Equation eq;
    XmlLoad r = loadXml(eq,
                        "<compute>HEIGHT:SD</compute>\n"
                        "<compute if=\"height:p &lt; 3 &amp; weight # 0\">weight:p</compute>"
                        "<compute if='x'>1 &gt; 2</compute>");
    ASSERT_TRUE(r.ok) << r.errors;
    ASSERT_EQ(eq.MethodCount(), 6);
    EXPECT_EQ(eq.Method(0).str(), "1");
    EXPECT_EQ(eq.Method(1).str(), "@A");
    EXPECT_EQ(eq.Method(2).str(), "@B<3&@C<>0");
    EXPECT_EQ(eq.Method(3).str(), "@D");
    // An attribute value in single quotes is no attribute: the condition is ALL.
    EXPECT_EQ(eq.Method(4).str(), "1");
    EXPECT_EQ(eq.Method(5).str(), "1>2");
    ASSERT_EQ(eq.VariableCount(), 4);
    EXPECT_EQ(eq.VariableId(0), 0);
    EXPECT_EQ(eq.Definition(0).str(), "SD");
    EXPECT_EQ(eq.VariableId(2), 1);
}

// Each failing text must report its own message and the general one, and it must leave the
// equation not ok.
TEST(Equation, LoadXmlReportsItsErrors) {
    const struct {
        const char* id;
        const char* text;
        const char* message;
    } cases[] = {
        {"empty-compute", "<compute></compute>", "unrecognized code in equation"},
        {"bad-condition", "<compute if=\"height:foo\">1</compute>", "error in condition"},
        {"bad-method", "<compute>(1</compute>", "error in method"},
        {"no-pairs", "<other>1</other>", "No valid condition/method pairs found."},
        {"broken-markup", "<compute>1</comp>", "wrong structure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Equation eq;
        XmlLoad r = loadXml(eq, c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(eq.IsOk());
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find("Error while processing equation (wrong format or none defined)."),
                  std::string::npos)
            << r.errors;
    }
}

// WriteXML writes every condition as an if attribute, "1" included, in compact form with <, > and
// & as entities and with expanded references. Loading that output again must give the same methods
// and slots.
TEST(Equation, WriteXmlGivesPairsThatLoadToTheSameEquation) {
    R_Equation eq;
    XmlLoad r =
        loadXml(eq,
                "<compute if=\"(height:p lt 3 or height:p gteq 97) and not male\">weight:sd # 0</compute>"
                "<compute>height:sd:last_defined</compute>");
    ASSERT_TRUE(r.ok) << r.errors;
    char buffer[1024];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    eq.WriteXML(out, stats());
    ASSERT_TRUE(out.isOk());
    EXPECT_EQ(std::string(buffer),
              "<compute if=\"(HEIGHT:P&lt;3|HEIGHT:P&gt;=97)&amp;!MALE\">WEIGHT:SD&lt;&gt;0</compute>"
              "<compute if=\"1\">HEIGHT:SD:LAST_DEFINED</compute>");
    R_Equation again;
    r = loadXml(again, buffer);
    ASSERT_TRUE(r.ok) << r.errors;
    ASSERT_EQ(again.MethodCount(), eq.MethodCount());
    for (int i = 0; i < eq.MethodCount(); ++i) EXPECT_EQ(again.Method(i), eq.Method(i));
    for (int i = 0; i < eq.VariableCount(); ++i) {
        EXPECT_EQ(again.VariableId(i), eq.VariableId(i));
        EXPECT_EQ(again.Definition(i), eq.Definition(i));
    }
}
