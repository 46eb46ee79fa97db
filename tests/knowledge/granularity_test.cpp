// Axis granularity variants: completeness, coverage, the value checks that
// keep graph loops finite, and the binary form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "knowledge_test_support.h"
#include "r_granularity.h"
#include "r_xmltextoutputbuffer.h"

namespace {
// Default-constructed, so it holds no value; a setter argument passed as kUndef reads back as
// undefined after a binary round trip.
const R_Number kUndef;
}

// The four setter arguments are from, to, step and small, in that order. With only X set,
// isXComplete holds but isComplete needs both axes. 2..17.5 lies inside 0..18 and is covered,
// while -1..5 starts below 0 and is not. coversY fails because Y was never set. checkValues still
// accepts a single complete axis and adds no message.
TEST(Granularity, XAxisAloneIsCompleteAndCoversItsRange) {
    R_Granularity g(false);
    g.setX(0.0, 18.0, 1.0, 0.5);
    EXPECT_TRUE(g.isXComplete());
    EXPECT_FALSE(g.isYComplete());
    EXPECT_FALSE(g.isComplete());
    EXPECT_TRUE(g.coversX(2, 17.5));
    EXPECT_FALSE(g.coversX(-1, 5));
    EXPECT_FALSE(g.coversY(0, 1));
    std::vector<std::string> messages;
    EXPECT_TRUE(g.checkValues(messages));
    EXPECT_TRUE(messages.empty());
}

// The step count is bounded: 18 / 1 gives 18 steps and passes, while 18 / 0.0001 gives 180000
// steps and is refused, and so is a small value of 1e-4 over the same range. This bound keeps
// graph loops over an axis finite.
TEST(Granularity, CheckValuesRejectsUnusableAxes) {
    // Each row gives X and Y as from, to, step, small, and an empty brace list leaves all four
    // undefined. The expected vector is compared whole, so both the count and the order of
    // messages matter: with both axes short, the X message comes before the Y one.
    struct Case {
        const char* id;
        R_Number x[4];
        R_Number y[4];
        std::vector<std::string> messages;
    } cases[] = {
        {"y only", {kUndef, kUndef, kUndef, kUndef}, {0.0, 100.0, 10.0, kUndef}, {}},
        {"x missing step", {0.0, 18.0, kUndef, kUndef}, {}, {"Missing some X granularity values."}},
        {"both missing",
         {0.0, kUndef, 1.0, kUndef},
         {0.0, 1.0, kUndef, kUndef},
         {"Missing some X granularity values.", "Missing some Y granularity values."}},
        {"x empty range", {5.0, 5.0, 1.0, kUndef}, {}, {"Wrong X granularity values."}},
        {"x step 0", {0.0, 18.0, 0.0, kUndef}, {}, {"Wrong X granularity values."}},
        {"x step negative", {0.0, 18.0, -1.0, kUndef}, {}, {"Wrong X granularity values."}},
        {"x small 0", {0.0, 18.0, 1.0, 0.0}, {}, {"Wrong X granularity values."}},
        {"x small negative", {0.0, 18.0, 1.0, -0.5}, {}, {"Wrong X granularity values."}},
        {"x too many steps", {0.0, 18.0, 0.0001, kUndef}, {}, {"Wrong X granularity values."}},
        {"x too many small steps", {0.0, 18.0, 1.0, 1e-4}, {}, {"Wrong X granularity values."}},
        {"y step negative",
         {0.0, 18.0, 1.0, kUndef},
         {0.0, 10.0, -1.0, kUndef},
         {"Wrong Y granularity values."}},
        {"nothing", {}, {}, {"Missing at least some granularity values."}},
    };
    // Both setters run for every row, so an axis written as {} is explicitly set to four undefined
    // values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Granularity g(false);
        g.setX(c.x[0], c.x[1], c.x[2], c.x[3]);
        g.setY(c.y[0], c.y[1], c.y[2], c.y[3]);
        std::vector<std::string> messages;
        // checkValues returns true exactly when it adds no message.
        EXPECT_EQ(g.checkValues(messages), c.messages.empty());
        EXPECT_EQ(messages, c.messages);
    }
}

// A full two-axis variant is written, read into a fresh object, and checked for its values,
// including an undefined ySmall. The reader must then reject a zero step, a changed first byte and
// a shortened buffer, each through the ok flag.
TEST(Granularity, BinaryRoundTripKeepsCellsAndRejectsBadValues) {
    R_Granularity g(true);
    g.setX(0.0, 18.0, 1.0, 0.5);
    g.setY(40.0, 200.0, 10.0, kUndef);
    R_BufferOutputStream out;
    g.WriteBinary(out);
    // The record starts with byte 20, and the reader checks it: the later case with 21 fails.
    ASSERT_EQ(static_cast<unsigned char>(out.data()[0]), 20);

    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Granularity back(false);
    back.ReadBinary(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.xTo().get(), 18.0);
    EXPECT_EQ(back.xSmall().get(), 0.5);
    EXPECT_EQ(back.yFrom().get(), 40.0);
    EXPECT_FALSE(back.ySmall().isDefined());
    EXPECT_FALSE(back.isDefault());

    // A damaged record with a zero step fails instead of hanging a graph later.
    R_Granularity bad(false);
    // WriteBinary accepts the zero step, so the bytes are well-formed and only the value check on
    // reading can fail them.
    bad.setX(0.0, 18.0, 0.0, kUndef);
    R_BufferOutputStream badOut;
    bad.WriteBinary(badOut);
    R_BufferInputStream badIn(badOut.data().data(), badOut.data().size());
    // ok is reset before each read so that a failure left by an earlier read cannot be mistaken
    // for this one.
    ok = true;
    R_Granularity badBack(false);
    badBack.ReadBinary(badIn, ok);
    EXPECT_FALSE(ok);

    // Wrong record code and truncation.
    std::string wrong = out.data();
    wrong[0] = 21;
    R_BufferInputStream wrongIn(wrong.data(), wrong.size());
    ok = true;
    R_Granularity(false).ReadBinary(wrongIn, ok);
    EXPECT_FALSE(ok);
    // Three bytes are dropped from the end, so the read runs out of input and must fail.
    R_BufferInputStream shortIn(out.data().data(), out.data().size() - 3);
    ok = true;
    R_Granularity(false).ReadBinary(shortIn, ok);
    EXPECT_FALSE(ok);
}

namespace {
// LoadXML runs through loadReporting so that the reporter's collected text lands in messages.
bool loadVariant(R_Granularity& g, const std::string& xml, std::string* messages) {
    return loadReporting([&](R_XMLErrorReporter* r) { return g.LoadXML(xml.c_str(), r); }, messages);
}
}  // namespace

// expectMessages only looks for each expected text as a substring, so extra messages are allowed.
// A decimal comma in small is accepted. Whitespace alone gives the missing-values message, while
// an empty string fails earlier with no input data. An unknown element is skipped, and the variant
// then counts as empty.
TEST(Granularity, XmlErrorsAreReported) {
    struct Case {
        const char* id;
        std::string xml;
        std::vector<std::string> messages;
    } cases[] = {
        {"x axis with comma", "<xaxe from=\"0\" to=\"18\" step=\"1\" small=\"0,5\"/>", {}},
        {"x without step",
         "<xaxe from=\"0\" to=\"18\"/>",
         {"granularity x error", "Error while processing granularity variant."}},
        {"y without to", "<yaxe from=\"0\" step=\"1\"/>", {"granularity y error"}},
        {"x from equals to", "<xaxe from=\"5\" to=\"5\" step=\"1\"/>", {"Wrong X granularity values."}},
        {"x step 0", "<xaxe from=\"0\" to=\"5\" step=\"0\"/>", {"Wrong X granularity values."}},
        {"x small 0", "<xaxe from=\"0\" to=\"5\" step=\"1\" small=\"0\"/>", {"Wrong X granularity values."}},
        {"y step negative", "<yaxe from=\"0\" to=\"5\" step=\"-1\"/>", {"Wrong Y granularity values."}},
        {"nothing", " ", {"Missing at least some granularity values."}},
        {"empty text", "", {"no input data"}},
        {"unknown element", "<zaxe from=\"0\"/>", {"Missing at least some granularity values."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Granularity g(false);
        std::string messages;
        bool ok = loadVariant(g, c.xml, &messages);
        expectMessages(ok, messages, c.messages);
    }
    // The comma form is not only accepted but read as 0.5.
    R_Granularity g(false);
    std::string messages;
    ASSERT_TRUE(loadVariant(g, "<xaxe from=\"0\" to=\"18\" step=\"1\" small=\"0,5\"/>", &messages));
    EXPECT_EQ(g.xSmall().get(), 0.5);
}

// The input lists yaxe before xaxe, but WriteXML emits X first, puts a space before each closing
// slash and omits small when it is undefined. Loading that output back restores the Y small value
// and leaves the X small value undefined.
TEST(Granularity, XmlFormLoadsBack) {
    R_Granularity g(false);
    std::string messages;
    ASSERT_TRUE(loadVariant(
        g, "<yaxe from=\"40\" to=\"110\" step=\"10\" small=\"2\"/><xaxe from=\"0\" to=\"3\" step=\"1\"/>",
        &messages));
    char buffer[1024];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    g.WriteXML(out);
    // isOk is asserted before the buffer is read as text, so a failed write stops the test here.
    ASSERT_TRUE(out.isOk());
    EXPECT_STREQ(
        buffer,
        "<xaxe from=\"0\" to=\"3\" step=\"1\" /><yaxe from=\"40\" to=\"110\" step=\"10\" small=\"2\" />");
    R_Granularity back(false);
    ASSERT_TRUE(loadVariant(back, buffer, &messages)) << messages;
    EXPECT_EQ(back.ySmall().get(), 2.0);
    EXPECT_FALSE(back.xSmall().isDefined());
}
