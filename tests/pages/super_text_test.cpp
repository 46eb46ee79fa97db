// Knowledge texts: loading from XML with every block kind, the messages of
// texts that do not load, the XML and binary forms round trip, conditions
// deciding the blocks for the fixture children, inserts with their cycle and
// depth limits, and binary records damaged in every way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advisor_fixture.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_supertext.h"
#include "r_textheader.h"
#include "r_xmltextoutputbuffer.h"
#include "recording_device.h"

namespace {
using pagetest::RecordingDevice;
using pagetest::RecordingOutput;

// Looks up texts in kb and children in db, and renders into a RecordingDevice.
class SuperText : public pagetest::TextsFixture {
protected:
    // Text ids compare with letter case, as LoadsEveryBlockKindWithItsData shows.
    const R_SuperText& text(const char* id) {
        int i = kb.findText(id);
        EXPECT_GE(i, 0) << id;
        return *R_SuperText::of(kb.getText(i));
    }
    const R_Proband& child(const char* name) { return *db->getProband(db->findByName(name)); }

    // The text rendered for the child, with what it logged.
    std::string render(const char* id, const char* name, RecordingOutput* log = nullptr) {
        RecordingDevice device;
        // The child is rendered at age 4.0. Passing 6 instead of 0 makes Render return false and
        // record nothing, as the insert test shows.
        text(id).Render(kb, child(name), R_Number(4.0), device, 0, log);
        return device.joined();
    }

    // Writes the text's binary record into memory. Round trips compare these bytes for equality.
    static std::string binaryOf(const R_SuperText& t) {
        R_BufferOutputStream out;
        t.WriteBinary(out);
        return out.data();
    }
    // The XML is written into a 64 KiB buffer, and getLength gives the number of bytes written.
    std::string xmlOf(const R_SuperText& t) {
        std::vector<char> buffer(65536);
        R_XMLTextOutputBuffer xml(buffer.data(), buffer.size());
        t.WriteXML(xml, kb);
        return std::string(buffer.data(), xml.getLength());
    }
    // Reads a binary record into a new text; the stream's ok flag.
    static bool readBinary(const std::string& bytes, R_SuperText& into) {
        R_BufferInputStream in(bytes.data(), bytes.size());
        bool ok = true;
        into.ReadBinary(in, ok);
        return ok;
    }
};
}  // namespace

// Each block's type tag is one character, so the concatenation lists the kinds of text ALL's six
// blocks in file order.
TEST_F(SuperText, LoadsEveryBlockKindWithItsData) {
    const R_SuperText& all = text("ALL");
    EXPECT_EQ(all.Title().str(), "Vse & jine");
    EXPECT_EQ(all.Meta().str(), "Kazdy druh bloku");
    EXPECT_TRUE(all.condition().IsOk());
    std::string kinds;
    for (int i = 0; i < all.blockCount(); ++i) kinds += all.block(i).typeTag();
    EXPECT_EQ(kinds, "28143" "7");
    EXPECT_EQ(static_cast<const R_TextHeader&>(all.block(0)).text().str(), "Nadpis & \"uvozovky\"");
    EXPECT_TRUE(all.block(1).hasCondition());
    EXPECT_FALSE(all.block(0).hasCondition());
    EXPECT_EQ(kb.findText("all"), -1);  // ids compare with letter case
    // D7 is the last text loaded, so its index is the text count minus one.
    EXPECT_EQ(kb.findText("D7"), kb.getStatistics().getTextCount() - 1);
}

TEST_F(SuperText, ConditionsDecideTheBlocksForEachChild) {
    // Adam's recording shows the block kinds and their numbers, font switches around each styled
    // run, his height as a Value line with its unit, an internal Link to OTHER, the external link
    // kept whole with its query, and the inserted text's paragraph at the end.
    EXPECT_EQ(render("ALL", "Adam"),
              "DocumentBegin | BlockBegin 1 | Header 0 Nadpis & \"uvozovky\" | BlockEnd | "
              "BlockBegin 2 | Header 1 Jen chlapci | BlockEnd | "
              "BlockBegin 0 | ParagraphBegin | Font 1 | Text0 Text  | Font 4 | Font 0 | Text1 tucne | Font 3 | "
              "Font 1 | Text0  a  | Font 4 | Font 2 | Text2 kurziva | Font 5 | Font 1 | Text0 , vyska  | "
              "Value 90.0 cm | Text0 , odkaz  | Link OTHER | Text0  a  | External http://example.org/?a=1&b=2 | "
              "Text0 . | Font 4 | ParagraphEnd | BlockEnd | BlockBegin 3 | HRule | BlockEnd | "
              "BlockBegin 6 | Image obrazek | BlockEnd | "
              "BlockBegin 0 | ParagraphBegin | Font 1 | Text0 Vlozeny text | Font 4 | ParagraphEnd | BlockEnd | "
              "DocumentEnd");
    // A girl without visits: no boys' header, no height, no insert.
    std::string bara = render("ALL", "Bara");
    // Bara fails the conditions of the boys' header, the height and the insert. The image block
    // has no such condition and still appears.
    EXPECT_EQ(bara.find("Jen chlapci"), std::string::npos) << bara;
    EXPECT_EQ(bara.find("Vlozeny"), std::string::npos) << bara;
    EXPECT_EQ(bara.find("Value"), std::string::npos) << bara;  // no height: no value, no "?"
    EXPECT_NE(bara.find("Image obrazek"), std::string::npos) << bara;
}

TEST_F(SuperText, TextConditionHoldsForTheRightChildren) {
    // The text condition is checked against the child and the age given. Cyril is tested with an
    // empty age.
    EXPECT_FALSE(text("FEMALE_ONLY").ConditionHolds(kb, child("Adam"), R_Number(4.0)));
    EXPECT_TRUE(text("FEMALE_ONLY").ConditionHolds(kb, child("Bara"), R_Number(4.0)));
    EXPECT_FALSE(text("FEMALE_ONLY").ConditionHolds(kb, child("Cyril"), R_Number()));
    // A text without a condition holds for any child, even with no age.
    EXPECT_TRUE(text("OTHER").ConditionHolds(kb, child("Cyril"), R_Number()));  // no condition
}

// CYCLE_A inserts B, and B's insert of A is refused: "AB" with one log entry. The D chain renders
// D0 to D5, and the next level is refused once. D6 shows a missing insert target is skipped
// without a log entry.
TEST_F(SuperText, InsertCyclesAndChainsStopAndAreLogged) {
    struct Case {
        const char* id;
        std::string paragraphs;
        size_t logged;
    } cases[] = {
        {"CYCLE_A", "AB", 1},
        {"TWICE", "T", 2},
        {"D0", "D0D1D2D3D4D5", 1},
        {"D6", "D6D7", 0},  // D8 does not exist: nothing, and nothing to log
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingOutput log;
        RecordingDevice device;
        EXPECT_TRUE(text(c.id).Render(kb, child("Adam"), R_Number(4.0), device, 0, &log));
        std::string shown;
        // Only style-0 text lines count. substr(6) drops the "Text0 " head.
        for (const std::string& call : device.calls)
            if (call.rfind("Text0 ", 0) == 0) shown += call.substr(6);
        EXPECT_EQ(shown, c.paragraphs);
        EXPECT_EQ(log.errors.size(), c.logged);
        for (const auto& e : log.errors) EXPECT_EQ(e.first, R_A_Output::kTooDeepRecurse);
        // Refused inserts still leave a complete document, opened first and closed last.
        EXPECT_EQ(device.calls.front(), "DocumentBegin");
        EXPECT_EQ(device.calls.back(), "DocumentEnd");
    }
    RecordingDevice device;
    // Starting six levels deep, Render refuses at once, returns false and touches the device not
    // at all. This matches the six levels D0 to D5 above.
    EXPECT_FALSE(text("OTHER").Render(kb, child("Adam"), R_Number(), device, 6));
    EXPECT_TRUE(device.calls.empty());
}

// For every text the binary is read back and written again unchanged. The copy's XML must equal
// the original's XML, and loading that XML must give the same bytes again. Then the whole
// knowledge file makes the same trip through files.
TEST_F(SuperText, XmlAndBinaryFormsRoundTrip) {
    for (int i = 0; i < kb.getStatistics().getTextCount(); ++i) {
        const R_SuperText& original = *R_SuperText::of(kb.getText(i));
        SCOPED_TRACE(original.Id().str());
        std::string binary = binaryOf(original);
        R_SuperText fromBinary;
        ASSERT_TRUE(readBinary(binary, fromBinary));
        EXPECT_EQ(binaryOf(fromBinary), binary);
        std::string xml = xmlOf(fromBinary);
        EXPECT_EQ(xml, xmlOf(original));
        R_SuperText fromXml;
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(fromXml.LoadXML(xml.c_str(), kb, &reporter)) << reporter.getText() << xml;
        EXPECT_EQ(binaryOf(fromXml), binary);
    }
    // The whole knowledge file in both forms.
    std::string bin = dir.file("kb.dat"), xml = dir.file("kb.xml");
    ASSERT_TRUE(kb.WriteBinary(bin));
    R_File fromBinary(&R_SuperTextFactory::instance());
    ASSERT_TRUE(fromBinary.ReadBinary(bin));
    ASSERT_TRUE(fromBinary.WriteXML(xml));
    R_File fromXml(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(fromXml.LoadXML(xml, &reporter)) << reporter.getText();
    EXPECT_EQ(fromXml.getStatistics().getTextCount(), kb.getStatistics().getTextCount());
    // Text 0 of the reloaded file carries ALL's bytes, so the text order survives the XML trip.
    EXPECT_EQ(binaryOf(*R_SuperText::of(fromXml.getText(0))), binaryOf(text("ALL")));
}

TEST_F(SuperText, TextsThatDoNotLoadSayWhy) {
    struct Case {
        const char* id;
        const char* xml;
        std::vector<std::string> messages;
    } cases[] = {
        {"no-blocks", "<id>X</id>", {"No text blocks defined.", "Error while processing text."}},
        {"no-id", "<p>a</p>", {"Text ID missing."}},
        {"empty-id", "<id> </id><p>a</p>", {"no id defined"}},
        {"duplicate-condition", "<id>X</id><toc><if>male</if><if>female</if></toc><p>a</p>",
         {"duplicate condition"}},
        {"bad-text-condition", "<id>X</id><toc><if>nonsense:foo</if></toc><p>a</p>", {"error loading condition"}},
        {"img-without-src", "<id>X</id><img/>", {"text block data error"}},
        {"insert-without-ref", "<id>X</id><insert ref=\" \"/>", {"text block data error"}},
        {"blank-header", "<id>X</id><h1>   </h1>", {"text block data error"}},
        {"blank-paragraph", "<id>X</id><p> \t </p>", {"text block data error"}},
        {"bad-block-condition", "<id>X</id><p if=\"height:nosuch gt 1\">a</p>",
         {"condition of block 1 does not load (text X)"}},
        {"unknown-value", "<id>X</id><p>a <value var=\"NOSUCH\"/></p>",
         {"error wrong standalone element processing element <value>", "text block data error"}},
        {"bold-in-italics", "<id>X</id><p><i>a <b>b</b></i></p>", {"unknown begin element"}},
        {"unfinished-bold", "<id>X</id><p><b>a</p>", {"wrong structure"}},
        {"table-without-columns", "<id>X</id><table>x</table>", {"no table columns defined", "text block data error"}},
    };
    // The messages are checked as substrings of the reporter's text. Every failed load also adds
    // the general "Error while processing text.".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_SuperText t;
        R_A_ErrorReporter reporter;
        EXPECT_FALSE(t.LoadXML(c.xml, kb, &reporter));
        for (const std::string& m : c.messages)
            EXPECT_NE(reporter.getText().find(m), std::string::npos) << m << " in\n" << reporter.getText();
        EXPECT_NE(reporter.getText().find("Error while processing text."), std::string::npos);
    }
    R_SuperText hr;
    R_A_ErrorReporter reporter;
    // A lone horizontal rule needs no content and loads. The blank header and blank paragraph
    // cases above fail.
    EXPECT_TRUE(hr.LoadXML("<id>X</id><hr/>", kb, &reporter)) << reporter.getText();
}

TEST_F(SuperText, DamagedBinaryRecordsFailCleanly) {
    std::string good = binaryOf(text("ALL"));
    // Every truncation.
    for (size_t n = 0; n < good.size(); ++n) {
        R_SuperText t;
        EXPECT_FALSE(readBinary(good.substr(0, n), t)) << n;
    }
    // The block count, found after the three texts and the condition.
    R_BufferOutputStream head;
    // Rebuilds the record's head with the same writers to find where the block count lies without
    // hard-coding an offset.
    head.putByte(R_SuperText::kRecordCode);
    text("ALL").Title().write(head);
    text("ALL").Meta().write(head);
    text("ALL").Id().write(head);
    text("ALL").condition().WriteBinary(head);
    size_t countAt = head.data().size() + 1;  // after the integer's type byte
    // Checks the byte found there, so a change in the head's layout fails here instead of damaging
    // the wrong bytes.
    ASSERT_EQ(good[countAt - 1], 2);
    // Counts that are zero, negative, larger than the record holds, or huge must all be rejected.
    for (int32_t count : {0, -1, -100000, 7, 1000, 1 << 30}) {
        std::string damaged = good;
        // The count is written low byte first. For example, 7 becomes 07 00 00 00 and -1 becomes
        // FF FF FF FF.
        for (int b = 0; b < 4; ++b) damaged[countAt + b] = static_cast<char>((count >> (8 * b)) & 0xFF);
        R_SuperText t;
        EXPECT_FALSE(readBinary(damaged, t)) << count;
    }
    // A wrong record code and an unknown block tag.
    std::string wrong = good;
    wrong[0] = '1';
    R_SuperText t1;
    EXPECT_FALSE(readBinary(wrong, t1));
    wrong = good;
    // countAt + 4 is the byte just after the count, the first block's type tag.
    wrong[countAt + 4] = 'x';
    R_SuperText t2;
    EXPECT_FALSE(readBinary(wrong, t2));
    // Any single damaged byte either reads or fails, never more.
    for (size_t i = 0; i < good.size(); ++i) {
        for (int delta : {1, 0x80}) {
            std::string flipped = good;
            flipped[i] = static_cast<char>(flipped[i] + delta);
            R_SuperText t;
            readBinary(flipped, t);
            RecordingDevice device;
            t.Render(kb, child("Adam"), R_Number(4.0), device, 0);
        }
    }
}
