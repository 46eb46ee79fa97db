// The XML writer: golden output of a small document (declaration, escaping,
// indentation, wrapping, CR LF), the bounded buffer, the atomic file write,
// well-formedness checked by xmllint, and the round trip through the reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "r_testfaultyfilesystem.h"
#include "r_xmlbuffer.h"
#include "r_xmlparser.h"
#include "r_xmltextoutputbuffer.h"
#include "r_xmltextoutputfile.h"
#include "xml_test_support.h"

namespace {
// Writes a document through a file writer and returns the file's bytes.
template <typename Body>
std::string writeDocument(Body body) {
    std::string name = writeTempFile("");
    {
        R_XMLTextOutputFile out(name);
        body(out);
        EXPECT_TRUE(out.isOk());
        EXPECT_TRUE(out.commit());
    }
    std::string bytes = readWholeFile(name);
    std::remove(name.c_str());
    return bytes;
}

const char* kDeclaration = "xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"";
}  // namespace

TEST(XMLWriter, WritesTheGoldenDocument) {
    std::string got = writeDocument([](R_XMLTextOutput& out) {
        out.putSpecialTag('?', kDeclaration);
        out.putSpecialTag('!', "DOCTYPE p_database");
        out.openTag("p_database");
        out.putAttributeInteger("version", R_Integer(2));
        out.endOpenTag();
        out.openTag("info");
        out.putAttribute("id", "A&B \"x\" <y>");
        out.putAttributeNumber("age", R_Number());
        out.endStandaloneTag();
        out.openTag("val");
        out.putAttributeNumber("x", R_Number(0.5));
        out.endOpenTag();
        out.putNumber(R_Number(104.5));
        out.closeTag("val");
        out.openTag("c");
        out.endOpenTag();
        out.putText("a<b & c \"q\">");
        out.closeTag("c");
        out.openTag("empty");
        out.endOpenTag();
        out.closeTag("empty");
        out.openTag("long");
        out.endOpenTag();
        out.putTextObject(R_String(std::string(100, 'n')));
        out.putText(std::string(60, 'a') + " " + std::string(4, 'b') + " " + std::string(65, 'c') + " d");
        out.putNumber(R_Number());
        out.closeTag("long");
        out.closeTag("p_database");
    });
    // The 100 n and the 60 a share a line with no blank, so it is not
    // wrapped; the blank after them (column 160) and the one after the c
    // (column 70) start new lines, indented one level deeper than the tags.
    const std::string longLine1 = "   " + std::string(100, 'n') + std::string(60, 'a') + "\r\n";
    const std::string longLine2 = "    " + std::string(4, 'b') + " " + std::string(65, 'c') + "\r\n";
    const std::string expected =
        "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\r\n"
        "<!DOCTYPE p_database>\r\n"
        "<p_database version=\"2\">\r\n"
        " <info id=\"A&amp;B &quot;x&quot; &lt;y&gt;\" age=\"?\" />\r\n"
        " <val x=\"0.5\">\r\n"
        "   104.5\r\n"
        " </val>\r\n"
        " <c>\r\n"
        "   a&lt;b &amp; c \"q\"&gt;\r\n"
        " </c>\r\n"
        " <empty>\r\n"
        " </empty>\r\n"
        " <long>\r\n" +
        longLine1 + longLine2 +
        "    d?\r\n"
        " </long>\r\n"
        "</p_database>";
    EXPECT_EQ(got, expected);
}

TEST(XMLWriter, WrapsOnlyAtABlankFromColumn61) {
    struct Case {
        const char* id;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"no-blank", std::string(100, 'x'), "<t>\r\n  " + std::string(100, 'x') + "\r\n</t>"},
        {"blank-at-60", std::string(60, 'x') + " y", "<t>\r\n  " + std::string(60, 'x') + " y\r\n</t>"},
        {"blank-at-61", std::string(61, 'x') + " y", "<t>\r\n  " + std::string(61, 'x') + "\r\n   y\r\n</t>"},
        {"blank-at-65", std::string(65, 'x') + " y", "<t>\r\n  " + std::string(65, 'x') + "\r\n   y\r\n</t>"},
        {"tab-counts-as-blank", std::string(61, 'x') + "\ty",
         "<t>\r\n  " + std::string(61, 'x') + "\r\n  \ty\r\n</t>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string got = writeDocument([&](R_XMLTextOutput& out) {
            out.openTag("t");
            out.endOpenTag();
            out.putText(c.text);
            out.closeTag("t");
        });
        EXPECT_EQ(got, c.expected);
    }
}

TEST(XMLWriter, BufferHoldsTheDocumentOnOneLine) {
    char buf[64];
    R_XMLTextOutputBuffer out(buf, sizeof buf);
    out.openTag("a");
    out.putAttribute("x", "1\"");
    out.endOpenTag();
    out.openTag("b");
    out.endStandaloneTag();
    out.putText("t&");
    out.closeTag("a");
    EXPECT_TRUE(out.isOk());
    EXPECT_STREQ(buf, "<a x=\"1&quot;\"><b />t&amp;</a>");
    EXPECT_EQ(out.getLength(), std::string(buf).size());
}

// Numbers keep every digit that they read back with: "%g" kept six
// significant digits, and values with seven decimals came back changed.
TEST(XMLWriter, NumbersAreWrittenWithEveryDigitAndReadBackTheSame) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {23.2812345, "23.2812345"},   {110.1234567, "110.1234567"}, {0.1234567, "0.1234567"},
        {1234567.25, "1234567.25"},   {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "0.0000001"},
        {104.5, "104.5"},             {-0.5, "-0.5"},               {75, "75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[128];
        R_XMLTextOutputBuffer out(buf, sizeof buf);
        out.openTag("v");
        out.putAttributeNumber("a", R_Number(c.value));
        out.endOpenTag();
        out.putNumber(R_Number(c.value));
        out.closeTag("v");
        EXPECT_EQ(std::string(buf), "<v a=\"" + std::string(c.text) + "\">" + c.text + "</v>");
        R_Number back;
        ASSERT_TRUE(back.parseText(c.text));
        EXPECT_EQ(back.get(), c.value);
    }
}

TEST(XMLWriter, ControlCharactersThatXMLForbidsBecomeBlanks) {
    // A name typed with a stray control byte must not make the file
    // unreadable for XML tools; readers normalise blanks anyway.
    struct Case {
        const char* id;
        std::string in;
        const char* text;
    } cases[] = {
        {"C0 bytes", std::string("a\x01" "b\x1f" "c\x7f"), "<r v=\"a b c\x7f\">a b c\x7f</r>"},
        {"tab and line ends stay", "a\tb\r\nc", "<r v=\"a\tb\r\nc\">a\tb\r\nc</r>"},
        {"zero byte", std::string("x\0y", 3), "<r v=\"x y\">x y</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buf[64];
        R_XMLTextOutputBuffer out(buf, sizeof buf);
        out.openTag("r");
        out.putAttribute("v", c.in);
        out.endOpenTag();
        out.putText(c.in);
        out.closeTag("r");
        EXPECT_STREQ(buf, c.text);
    }
}

TEST(XMLWriter, BufferKeepsWhatFitsAndReportsTheOverflow) {
    char buf[10];
    R_XMLTextOutputBuffer out(buf, sizeof buf);
    out.openTag("a");
    out.endOpenTag();
    out.putText("123456");  // "<a>123456" is 9 characters: fits
    EXPECT_TRUE(out.isOk());
    EXPECT_EQ(out.getLength(), 9u);
    out.putText("7");
    EXPECT_FALSE(out.isOk());
    EXPECT_STREQ(buf, "<a>123456");
}

TEST(XMLWriter, FileWithoutNameOrFolderIsNotOk) {
    R_XMLTextOutputFile none("");
    none.openTag("a");
    EXPECT_FALSE(none.isOk());
    EXPECT_FALSE(none.commit());
    R_XMLTextOutputFile bad("/nonexistent-folder/x.xml");
    bad.openTag("a");
    EXPECT_FALSE(bad.isOk());
    EXPECT_FALSE(bad.commit());
}

TEST(XMLWriter, FailedWriteLeavesThePreviousFile) {
    std::string name = writeTempFile("");
    std::ofstream(name, std::ios::binary) << "old";
    {
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(5);
        R_XMLTextOutputFile out(name);
        out.openTag("a");
        out.endOpenTag();
        out.putText("0123456789");
        out.closeTag("a");
        EXPECT_FALSE(out.commit());
        EXPECT_FALSE(out.isOk());
    }
    EXPECT_EQ(readWholeFile(name), "old");
    {
        R_XMLTextOutputFile out(name);
        out.openTag("a");
        out.endOpenTag();
        // Not committed: discarded.
    }
    EXPECT_EQ(readWholeFile(name), "old");
    std::remove(name.c_str());
}

namespace {
// Writes a small record whose texts hold every markup character and Czech
// letters, as attribute and as element text.
void writeRecord(R_XMLTextOutput& out, const std::string& text) {
    out.putSpecialTag('?', kDeclaration);
    out.openTag("r");
    out.putAttribute("comment", text);
    out.endOpenTag();
    out.openTag("v");
    out.putAttribute("a", text);
    out.endOpenTag();
    out.putText(text);
    out.closeTag("v");
    out.closeTag("r");
}

// "Příliš žluťoučký kůň" in Windows-1250, with & < > " and '.
const std::string kTricky = "a & b < c > d \"e\" 'f' P\xF8\xEDli\x9A \x9Elu\x9Do\xE8k\xFD k\xF9\xF2 &amp;";
}  // namespace

TEST(XMLWriter, RoundTripKeepsMarkupCharactersQuotesAndCzechLetters) {
    std::string first = writeDocument([](R_XMLTextOutput& out) { writeRecord(out, kTricky); });
    RecordingRecipient r({"<r", "r:v"});
    r.attribute = "comment";
    R_XMLParser p;
    ASSERT_TRUE(p.parseString(first, r));
    ASSERT_EQ(r.events.size(), 2u);
    // Long values are wrapped at a blank like texts; recipients normalise
    // white space, so the value survives.
    for (std::string value : r.attributeValues) {
        normalizeSpaces(value);
        EXPECT_EQ(value, kTricky);
    }
    std::string text = r.events[1].substr(4);
    normalizeSpaces(text);
    EXPECT_EQ(text, kTricky);
    // A second save of what was read gives the same bytes: no growing &amp;.
    std::string second = writeDocument([&](R_XMLTextOutput& out) { writeRecord(out, text); });
    EXPECT_EQ(second, first);
}

TEST(XMLWriter, OutputIsWellFormedForXmllint) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
    std::string name = writeTempFile("");
    {
        R_XMLTextOutputFile out(name);
        writeRecord(out, kTricky + " " + std::string(70, 'x') + " long enough to wrap the line");
        ASSERT_TRUE(out.commit());
    }
    std::string command = "xmllint --noout '" + name + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readWholeFile(name);
    std::remove(name.c_str());
}
