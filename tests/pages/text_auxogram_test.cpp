// Auxogram blocks of knowledge texts: their XML content and its errors, the
// binary form and its damage, and what a rendering draws or leaves out (with
// the debug notes that say why), through a recording output device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "drawing_recorder.h"
#include "r_auxogramline.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_integer.h"
#include "r_proband.h"
#include "r_string.h"
#include "r_textauxogram.h"
#include "r_xmltextoutputbuffer.h"

namespace {

// The caption carries padding and a doubled space, which the parse trims and collapses to "Height,
// weight and BMI". The three lines take indices 0 to 2 in this order.
const char* const kLines =
    "<caption> Height, weight  and BMI </caption>"
    "<auxogramline var=\"HEIGHT\" method=\"HEIGHT:SD\"/>"
    "<auxogramline var=\"WEIGHT\" method=\"WEIGHT:SD\"/>"
    "<auxogramline var=\"BMI\" method=\"BMI:SD\"/>";

}  // namespace

// Each test gets a boy with two visits and the shared knowledge base. Helpers build blocks from
// XML content or from the binary form and turn a block back into bytes.
class TextAuxogram : public ::testing::Test {
protected:
    // A boy seen at 1 and 2 years, of median height at 2 years.
    void SetUp() override { child_ = blocktest::boy({60, 66}, {8, 10}); }

    // The block is returned even when the parse fails, so callers can check isOk themselves. The
    // reporter's text is handed back only when a string is given.
    std::unique_ptr<R_TextAuxogram> auxogram(const std::string& content, std::string* messages = nullptr) {
        auto a = std::make_unique<R_TextAuxogram>();
        R_A_ErrorReporter reporter;
        a->parseBody(content, *file_, &reporter);
        if (messages) *messages = reporter.getText();
        return a;
    }

    // Serialises into a memory buffer, so two blocks can be compared byte for byte.
    static std::string binaryOf(const R_TextAuxogram& a) {
        R_BufferOutputStream out;
        a.writeBinary(out);
        return out.data();
    }

    // ok starts true, so a false afterwards can only come from readBinary; the block is returned
    // whatever the outcome.
    static std::unique_ptr<R_TextAuxogram> fromBinary(const std::string& bytes, bool& ok) {
        auto a = std::make_unique<R_TextAuxogram>();
        R_BufferInputStream in(bytes.data(), bytes.size());
        ok = true;
        a->readBinary(in, ok);
        return a;
    }

    // Points to the shared knowledge base, whose variables and methods the line definitions are
    // resolved against; the fixture does not own it.
    const R_File* file_ = &blocktest::kb();
    std::unique_ptr<R_Proband> child_;
};

TEST_F(TextAuxogram, LoadsItsCaptionAndLines) {
    std::string messages;
    auto a = auxogram(kLines, &messages);
    ASSERT_TRUE(a->isOk()) << messages;
    EXPECT_EQ(a->getCaption().str(), "Height, weight and BMI");
    ASSERT_EQ(a->getLineCount(), 3);
    EXPECT_EQ(a->getLine(2).getVarIndex(), 3);
}

TEST_F(TextAuxogram, ContentErrorsAreReported) {
    // Each case is parsed alone; its expected message need only appear somewhere in the reporter's
    // text.
    struct Case {
        const char* id;
        const char* content;
        const char* message;
    } cases[] = {
        {"no-lines", "<caption>A</caption>", "no auxogram lines defined"},
        {"no-caption", "<auxogramline var=\"HEIGHT\" method=\"HEIGHT:SD\"/>", "no auxogram caption defined"},
        {"blank-caption", "<caption> </caption><auxogramline var=\"HEIGHT\" method=\"HEIGHT:SD\"/>",
         "auxogram caption undefined"},
        {"unknown-variable", "<caption>A</caption><auxogramline var=\"SHOE\" method=\"HEIGHT:SD\"/>",
         "wrong auxogram line definition"},
        {"no-method", "<caption>A</caption><auxogramline var=\"HEIGHT\"/>", "wrong auxogram line definition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string messages;
        EXPECT_FALSE(auxogram(c.content, &messages)->isOk());
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
}

// The binary copy must give the same bytes again. Its XML shows the normalised caption and " />"
// closings, and parsing that XML once more gives the original bytes.
TEST_F(TextAuxogram, RoundTripsThroughBothForms) {
    auto original = auxogram(kLines);
    bool ok = false;
    auto copy = fromBinary(binaryOf(*original), ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(copy->isOk());
    EXPECT_EQ(binaryOf(*copy), binaryOf(*original));

    char body[2048];
    R_XMLTextOutputBuffer xml(body, sizeof body);
    copy->writeBody(xml, *file_);
    EXPECT_STREQ(body,
                 "<caption>Height, weight and BMI</caption>"
                 "<auxogramline var=\"HEIGHT\" method=\"HEIGHT:SD\" />"
                 "<auxogramline var=\"WEIGHT\" method=\"WEIGHT:SD\" />"
                 "<auxogramline var=\"BMI\" method=\"BMI:SD\" />");
    EXPECT_EQ(binaryOf(*auxogram(body)), binaryOf(*original));
}

TEST_F(TextAuxogram, DamagedBinaryFormFailsCleanly) {
    const std::string bytes = binaryOf(*auxogram(kLines));
    // Every strict prefix of the binary form, the empty stream included, must clear ok and leave
    // the block not ok.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        bool ok = true;
        auto a = fromBinary(bytes.substr(0, n), ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(a->isOk());
    }
    // Line counts of 0, below 0 and beyond what the stream holds.
    R_BufferOutputStream head;
    // The binary form opens with the caption string, so writing it alone gives the offset where
    // the line count starts.
    R_String("Height, weight and BMI").write(head);
    size_t countAt = head.getLength();
    // 4 claims one line more than the three stored; 0x7fffffff asks for far more than the stream
    // holds.
    for (int count : {0, -3, 4, 0x7fffffff}) {
        SCOPED_TRACE(count);
        std::string damaged = bytes;
        R_BufferOutputStream c;
        R_Integer(count).write(c);
        // Overwrites the stored count in place with the new count's encoding, leaving every other
        // byte as it was.
        damaged.replace(countAt, c.data().size(), c.data());
        bool ok = true;
        EXPECT_FALSE(fromBinary(damaged, ok)->isOk());
        EXPECT_FALSE(ok);
    }
    // A line that does not open with its code.
    std::string wrongCode = bytes;
    // Changes one byte after the count, so the first line no longer opens with its record code.
    wrongCode[countAt + 5] = 'B';
    bool ok = true;
    EXPECT_FALSE(fromBinary(wrongCode, ok)->isOk());
}

// render returns true here. The picture opens with PictureBegin 1 and closes with PictureEnd
// carrying the caption; 3 lines times 2 visits gives 6 FillBand calls.
TEST_F(TextAuxogram, RendersThePictureWithTheCaption) {
    DrawingRecorder out;
    EXPECT_TRUE(auxogram(kLines)->render(*file_, *child_, R_Number(5.0), out));
    ASSERT_FALSE(out.calls.empty());
    EXPECT_EQ(out.calls.front().rfind("PictureBegin 1 ", 0), 0u);
    EXPECT_EQ(out.calls.back(), "PictureEnd 1 \"Height, weight and BMI\"");
    // Two visits, so two columns of bars for each line.
    EXPECT_EQ(out.callsStartingWith("FillBand").size(), 6u);
}

TEST_F(TextAuxogram, LeavesOutWhatCannotBeDrawnAndNotesWhy) {
    blocktest::NoteCollector notes;
    // A stored line whose equation is missing stays in the block; it is not drawn.
    R_BufferOutputStream out;
    // Caption "A", count 2, then a first line built by hand with an empty equation, then a valid
    // WEIGHT line. The good line's two visits give 2 FillBand calls, and the note numbers lines
    // from 1.
    R_String("A").write(out);
    R_Integer(2).write(out);
    out.putByte(R_AuxogramLine::kRecordCode);
    R_Integer(1).write(out);
    R_Equation().WriteBinary(out);
    auxogram("<caption>A</caption><auxogramline var=\"WEIGHT\" method=\"WEIGHT:SD\"/>")->getLine(0).writeBinary(out);
    bool ok = false;
    auto stored = fromBinary(out.data(), ok);
    ASSERT_TRUE(ok);
    DrawingRecorder drawn;
    stored->render(*file_, *child_, R_Number(5.0), drawn);
    EXPECT_EQ(drawn.callsStartingWith("FillBand").size(), 2u);
    ASSERT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(notes.notes[0], "auxogram \"A\": line 1 is not defined; left out");

    // A child without visits gets no picture.
    DrawingRecorder empty;
    // render still returns true for a child without visits, yet makes no call at all on the device
    // and only leaves a note.
    EXPECT_TRUE(auxogram(kLines)->render(*file_, *blocktest::boy({}), R_Number(5.0), empty));
    EXPECT_TRUE(empty.calls.empty());
    EXPECT_EQ(notes.notes.back(), "auxogram \"Height, weight and BMI\": nothing to draw");

    // Columns too narrow for their scale texts.
    DrawingRecorder narrow;
    // With horizontal[0] at 200 the columns cannot hold their scale texts, so nothing reaches the
    // device.
    narrow.horizontal[0] = 200;
    auxogram(kLines)->render(*file_, *child_, R_Number(5.0), narrow);
    EXPECT_TRUE(narrow.calls.empty());
    EXPECT_EQ(notes.notes.back(), "auxogram \"Height, weight and BMI\": the columns are too narrow for their texts; not drawn");
}
