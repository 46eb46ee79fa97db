// Paragraph markup: the translation into the internal form with its errors,
// the write-back that translates to the same form again, rendering of values,
// links and style switches, and damaged internal forms that stop cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advisor_fixture.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_textparagraph.h"
#include "r_texttranslator.h"
#include "r_xmlentities.h"
#include "r_xmltextoutputbuffer.h"
#include "recording_device.h"

namespace {
using pagetest::RecordingDevice;

// Fixture for the paragraph tests; its helpers use the `kb` and `db` members from `TextsFixture`,
// so every case is translated, written and rendered against the same knowledge base and database.
class Paragraph : public pagetest::TextsFixture {
protected:
    // Render cases are evaluated for the proband named Adam, looked up by name on each call.
    const R_Proband& adam() { return *db->getProband(db->findByName("Adam")); }

    // The paragraph's XML body as the knowledge file holds it.
    std::string writtenBody(const R_TextParagraph& p) {
        // The body is written into a fixed 8192-byte buffer, so every paragraph written here must
        // fit in it.
        std::vector<char> buffer(8192);
        R_XMLTextOutputBuffer xml(buffer.data(), buffer.size());
        p.writeBody(xml, kb);
        // Only the `getLength()` bytes the writer filled are taken; the rest of the buffer is
        // never read.
        return std::string(buffer.data(), xml.getLength());
    }
    // A paragraph whose internal form is read from the binary form as given.
    static void fromInternal(R_TextParagraph& p, const std::string& internal) {
        R_BufferOutputStream out;
        // The internal string goes through `R_String`'s own binary encoding, so `readBinary` gets
        // exactly these characters without the translator; this is how damaged internal forms
        // reach a paragraph.
        R_String(internal).write(out);
        R_BufferInputStream in(out.data().data(), out.data().size());
        bool ok = true;
        p.readBinary(in, ok);
        // An `ASSERT` inside this void helper ends only the helper, not the calling test, which
        // then goes on with the paragraph as read.
        ASSERT_TRUE(ok && p.isOk());
    }
    std::string rendered(const R_TextParagraph& p) {
        RecordingDevice device;
        p.render(kb, adam(), R_Number(4.0), device);
        // The device's calls come back joined by " | ", the form every expected string here is
        // written in.
        return device.joined();
    }
};
}  // namespace

TEST_F(Paragraph, TranslatesMarkupIntoTheInternalForm) {
    struct Case {
        const char* source;
        const char* internal;
    } cases[] = {
        {"plain text", "plain text"},
        {"  runs \t of\n\n blanks  ", "runs of blanks"},
        {"a\\b", "a/b"},
        {"<b>bold</b> and <i>italic</i>", "\\bbold\\c and \\iitalic\\j"},
        {"h <value var=\"HEIGHT_LAST\"/>!", "h \\VHEIGHT_LAST\\!"},
        {"<link target=\"OTHER\" />x", "\\LOTHER\\x"},
        {"<external\n target=\"http://a/?x=1&amp;y=2\"/>", "\\Ehttp://a/?x=1&y=2\\"},
        {"<b>A &amp; B</b>", "\\bA &amp; B\\c"},  // as written, like any text
        {"<!-- note -->x<?pi?>", "x"},
        {"<value var=\"height_last\"/>", "\\Vheight_last\\"},
        {"<value var=\"HEIGHT_LAST\" format=\"sd\"/>", "\\SHEIGHT_LAST\\"},
        {"<value format=\"percentile\" var=\"HEIGHT_LAST\"/>", "\\PHEIGHT_LAST\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // With a null reporter no messages are collected; only `isOk()` and the result are
        // checked.
        R_TextTranslator t(c.source, kb, nullptr);
        EXPECT_TRUE(t.isOk());
        // Runs of blanks become one space and edges are trimmed; a backslash in the source becomes
        // '/' so it can never start a code; attribute entities are decoded, while text keeps them
        // as written.
        EXPECT_EQ(t.result(), c.internal);
    }
}

TEST_F(Paragraph, MarkupErrorsAreReportedByElement) {
    struct Case {
        const char* source;
        std::string messages;
    } cases[] = {
        {"<i>a <b>b</b></i>",
         "error unknown begin element processing element <b>\nerror unknown end element processing element </b>\n"},
        {"<b>a", "error unfinished tag in text processing element <p>\n"},
        {"a <b", "error unfinished tag in text processing element <p>\n"},
        {"<value var=\"NOSUCH\"/>", "error wrong standalone element processing element <value>\n"
         "error no text defined processing element <p>\n"},
        {"<value/>", "error wrong standalone element processing element <value>\n"
         "error no text defined processing element <p>\n"},
        {"<value var=\"HEIGHT_LAST\" format=\"SD\"/>", "error wrong standalone element processing element <value>\n"
         "error no text defined processing element <p>\n"},
        {"<br/>", "error wrong standalone element processing element <br>\n"
         "error no text defined processing element <p>\n"},
        {"<b>a</i>", "error wrong structure processing element </i>\nerror unfinished tag in text processing element <p>\n"},
        {"<u>x</u>", "error unknown begin element processing element <u>\nerror unknown end element processing element </u>\n"},
        {"< >", "error wrong standalone element processing element <>\n"
         "error no text defined processing element <p>\n"},
        {"<!-- -->", "error no text defined processing element <p>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh reporter per case, so each expected text holds only that source's messages, one
        // per line, in order.
        R_A_ErrorReporter reporter;
        R_TextTranslator t(c.source, kb, &reporter);
        EXPECT_FALSE(t.isOk());
        EXPECT_EQ(reporter.getText(), c.messages);
    }
    // Only blanks: the block stays not ok without a message.
    R_TextParagraph blank;
    R_A_ErrorReporter reporter;
    // Only blanks leave no text after trimming, yet unlike "<!-- -->" no "no text defined" message
    // is produced.
    blank.parseBody(" \n\t ", kb, &reporter);
    EXPECT_FALSE(blank.isOk());
    EXPECT_EQ(reporter.getText(), "");
}

TEST_F(Paragraph, WrittenBackItTranslatesToTheSameForm) {
    const char* sources[] = {
        "plain",
        "<b>bold</b>, <i>italic</i>: <value var=\"HEIGHT_LAST\"/>x<link target=\"OTHER\"/>y"
        "<external target=\"http://a/?x=1&amp;y=2\"/>z",
        "SD <value var=\"HEIGHT_LAST\" format=\"sd\"/>, P <value var=\"HEIGHT_LAST\" format=\"percentile\"/>.",
        "a & b, c > d",
        "<b>a</b> &amp; c > d",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        R_TextParagraph p;
        p.parseBody(source, kb, nullptr);
        ASSERT_TRUE(p.isOk());
        // Write-back takes the paragraph's translated form back to knowledge-file XML.
        std::string body = writtenBody(p);
        // The reader hands a body without inner markup over decoded.
        std::string read = body.find('<') == std::string::npos ? r_xml::decodeEntities(body) : body;
        R_TextParagraph again;
        again.parseBody(read, kb, nullptr);
        ASSERT_TRUE(again.isOk()) << body;
        // The two internal forms must match exactly, so any loss in writing shows as a different
        // internal string.
        EXPECT_EQ(again.text().str(), p.text().str()) << body;
    }
}

TEST_F(Paragraph, RendersValuesLinksAndStyleSwitches) {
    R_TextParagraph p;
    p.parseBody("<b>H</b> <value var=\"HEIGHT_LAST\"/> <value var=\"HEIGHTS\"/> <value var=\"MENARCHE\"/> "
                "<link target=\"OTHER\"/><i>i</i>",
                kb, nullptr);
    ASSERT_TRUE(p.isOk());
    // Each paragraph opens with Font 1 and closes with Font 4; `<b>` switches with Font 4, Font 0
    // and is closed by Font 3, Font 1; the digit after "Text" follows the style in force, 1 bold,
    // 2 italic, 0 plain.
    EXPECT_EQ(rendered(p),
              "ParagraphBegin | Font 1 | Font 4 | Font 0 | Text1 H | Font 3 | Font 1 | Text0   | Value 90.0 cm | "
              "Text0   | Value ? | Text0    | Link OTHER | Font 4 | Font 2 | Text2 i | "
              "Font 5 | Font 1 | Font 4 | ParagraphEnd");
    // MENARCHE has no value for a boy: nothing is written, never "?".
    // Values shown as the tables show SD scores and percentiles; a text of
    // neither form (a percentile of 100 or more) writes nothing.
    struct Case {
        const char* source;
        const char* calls;
    } formats[] = {
        {"<value var=\"HEIGHT_LAST\" format=\"sd\"/>", "Value >6.0"},
        {"<value var=\"HEIGHT_LAST\" format=\"percentile\"/>", "Value 90"},
        {"<value var=\"MOTHER_HEIGHT\" format=\"percentile\"/>", ""},
        {"<value var=\"MENARCHE\" format=\"sd\"/>", ""},
    };
    for (const Case& c : formats) {
        SCOPED_TRACE(c.source);
        R_TextParagraph f;
        // The "x " prefix gives each case the same text call before the value, so only the value
        // part of the expected calls differs.
        f.parseBody(std::string("x ") + c.source, kb, nullptr);
        ASSERT_TRUE(f.isOk());
        // An empty `calls` means no Value call at all; the separator is added only when there is
        // one, so the expected string has no empty entry.
        std::string value = *c.calls ? std::string(c.calls) + " | " : "";
        EXPECT_EQ(rendered(f), "ParagraphBegin | Font 1 | Text0 x  | " + value + "Font 4 | ParagraphEnd");
    }
    // The current style is closed at the end.
    R_TextParagraph open;
    // "\\bx" switches to bold and never back; rendering still sends the closing Font 3 before the
    // paragraph ends.
    fromInternal(open, "\\bx");
    EXPECT_EQ(rendered(open), "ParagraphBegin | Font 1 | Font 4 | Font 0 | Text1 x | Font 3 | ParagraphEnd");
}

TEST_F(Paragraph, DamagedInternalFormsStopAtTheDamage) {
    struct Case {
        const char* internal;
        const char* calls;
    } cases[] = {
        {"ab\\", "ParagraphBegin | Font 1 | Text0 ab | Font 4 | ParagraphEnd"},
        {"a\\Lxyz", "ParagraphBegin | Font 1 | Text0 a | Font 4 | ParagraphEnd"},
        {"a\\V", "ParagraphBegin | Font 1 | Text0 a | Font 4 | ParagraphEnd"},
        {"a\\E\\b", "ParagraphBegin | Font 1 | Text0 a | External  | Text0 b | Font 4 | ParagraphEnd"},
        {"a\\qb", "ParagraphBegin | Font 1 | Text0 ab | Font 4 | ParagraphEnd"},
        {"\\VNOSUCH\\x", "ParagraphBegin | Font 1 | Text0 x | Font 4 | ParagraphEnd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.internal);
        R_TextParagraph p;
        // The internal form bypasses the translator, so damage the translator would never produce
        // can still be checked.
        fromInternal(p, c.internal);
        // Traced cases: a trailing backslash drops silently ("ab"); an unknown code such as "\\q"
        // is skipped and the text goes on as "ab"; an empty external target still gives an
        // External call before "b".
        EXPECT_EQ(rendered(p), c.calls);
        // The write-back stops at the same place.
        std::string body = writtenBody(p);
        // No backslash in the body means no raw internal code leaked into the XML, whatever the
        // damage.
        EXPECT_EQ(body.find("\\"), std::string::npos) << body;
    }
}
