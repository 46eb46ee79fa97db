// Intervals and item lists: loading from XML with its messages, the range
// tests, nearest-item lookup, and the XML and binary forms both ways,
// including damaged binary data.
#include <gtest/gtest.h>

#include <cmath>

#include "r_a_errorreporter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_interval.h"
#include "r_list.h"
#include "r_xmltextoutputbuffer.h"
#include "xml_test_support.h"

namespace {
// Builds a byte string from small integers, each taken as one char, for the golden binary forms.
std::string toBytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// The 8 little-endian bytes of a double, for golden binary forms.
std::string doubleBytes(double x) {
    R_BufferOutputStream out;
    out.writeDouble(x);
    return out.data();
}

// Renders the XML of value into a 512-byte buffer and checks isOk on the writer before the text is
// copied out.
template <typename T>
std::string xmlOf(const T& value) {
    char buf[512];
    R_XMLTextOutputBuffer out(buf, sizeof buf);
    value.writeXML(out);
    EXPECT_TRUE(out.isOk());
    return buf;
}

// Binary form of value as written to an in-memory stream.
template <typename T>
std::string binaryOf(const T& value) {
    R_BufferOutputStream out;
    value.write(out);
    return out.data();
}
}  // namespace

// Each case gives the parse result, both ends as format renders them (? for unknown), the flags,
// and every message sent to the reporter in order.
TEST(Interval, LoadsFromXMLAndRejectsBadDefinitions) {
    struct Case {
        const char* id;
        std::string xml;
        bool ok;
        std::string min, max;
        int32_t flags;
        std::vector<std::string> messages;
    };
    // Every rejected input ends with this summary, after its own specific message if it has one.
    const std::string summary = "Error while processing interval.";
    // A failed load leaves both ends unknown and the flags at 0. Blanks around a number are
    // dropped, a comma is read as a decimal point, and a boundary other than open counts as
    // closed. The flags are 17 with both ends closed, 16 with only a closed max, and 1 with a
    // closed min and an open max.
    const Case cases[] = {
        {"equal-ends", "<min>5</min><max>5</max>", true, "5", "5", 17, {}},
        {"min-above-max",
         "<min>6</min>\n<max>5</max>",
         false,
         "?",
         "?",
         0,
         {"Invalid interval definition (min > max).", summary}},
        {"open-min-only", "<min boundary=\"open\"> 0 </min>", true, "0", "?", 0, {}},
        {"closed-max-comma", "<max boundary=\"closed\">3,5</max>", true, "?", "3.5", 16, {}},
        {"other-boundary-is-closed",
         "<min boundary=\"x\">1</min><max boundary=\"open\">2</max>",
         true,
         "1",
         "2",
         1,
         {}},
        {"bad-min",
         "<min>abc</min>",
         false,
         "?",
         "?",
         0,
         {"data error closing block </min>: minimum value load error", summary}},
        {"empty-max",
         "<max></max>",
         false,
         "?",
         "?",
         0,
         {"data error closing block </max>: maximum value load error", summary}},
        {"no-input", "", false, "?", "?", 0, {"no input data", summary}},
        {"no-end", "<x>1</x>", false, "?", "?", 0, {summary}},
        {"unknown-ends", "<min>?</min><max>?</max>", false, "?", "?", 0, {summary}},
    };
    // A fresh interval and reporter for each case keep values and messages from carrying over
    // between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Interval in;
        CollectingReporter rep;
        EXPECT_EQ(in.parseXML(c.xml, &rep), c.ok);
        EXPECT_EQ(in.getMin().format(), c.min);
        EXPECT_EQ(in.getMax().format(), c.max);
        EXPECT_EQ(in.getFlags().get(), c.flags);
        EXPECT_EQ(rep.messages, c.messages);
    }
}

// A closed end includes its own value and an open end does not. A missing end leaves that side
// unbounded, and NaN is outside even a bounded interval.
TEST(Interval, ContainsByItsEnds) {
    R_Number none;
    struct Case {
        const char* id;
        R_Interval interval;
        double x;
        bool in;
    };
    // Built closed, then parseXML replaces both ends with open ones.
    R_Interval openLow(R_Number(1), R_Number(2));
    ASSERT_TRUE(openLow.parseXML("<min boundary=\"open\">1</min><max boundary=\"open\">2</max>", nullptr));
    const Case cases[] = {
        {"closed-min", R_Interval(R_Number(1), R_Number(2)), 1.0, true},
        {"closed-max", R_Interval(R_Number(1), R_Number(2)), 2.0, true},
        {"below", R_Interval(R_Number(1), R_Number(2)), 0.999, false},
        {"above", R_Interval(R_Number(1), R_Number(2)), 2.001, false},
        {"open-min", openLow, 1.0, false},
        {"open-max", openLow, 2.0, false},
        {"open-inside", openLow, 1.5, true},
        {"no-max", R_Interval(R_Number(1), none), 1e300, true},
        {"no-min", R_Interval(none, R_Number(1)), -1e300, true},
        {"no-ends", R_Interval(), 7.0, true},
        {"nan", R_Interval(R_Number(1), R_Number(2)), std::nan(""), false},
    };
    // The double and R_Number overloads must agree in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.interval.contains(c.x), c.in);
        EXPECT_EQ(c.interval.contains(R_Number(c.x)), c.in);
    }
    // An undefined number is outside even an interval with no ends, though any double is inside
    // it.
    EXPECT_FALSE(R_Interval().contains(none));
}

TEST(Interval, ContainsIntervalOnlyWithBothEndsDefined) {
    R_Interval outer(R_Number(0), R_Number(10));
    EXPECT_TRUE(outer.containsInterval(R_Interval(R_Number(0), R_Number(10))));
    EXPECT_FALSE(outer.containsInterval(R_Interval(R_Number(0), R_Number(11))));
    // An inner interval with no max is refused even though it starts inside outer.
    EXPECT_FALSE(outer.containsInterval(R_Interval(R_Number(1), R_Number())));
    EXPECT_FALSE(R_Interval().isDefined());
    // One defined end is enough for isDefined.
    EXPECT_TRUE(R_Interval(R_Number(), R_Number(1)).isDefined());
}

TEST(Interval, SetsItselfFromTheDefinedValuesOfAList) {
    R_Interval in;
    // The result counts every entry passed, the undefined one included, while the ends come only
    // from the defined values: -1 and 3, both closed.
    EXPECT_EQ(in.setFromList({R_Number(3), R_Number(), R_Number(-1), R_Number(2)}), 4);
    EXPECT_EQ(in.getMin().format(), "-1");
    EXPECT_EQ(in.getMax().format(), "3");
    EXPECT_EQ(in.getFlags().get(), 17);
    EXPECT_EQ(in.setFromList({R_Number()}), 1);
    // A list that holds only undefined values leaves the interval undefined, even after it was set
    // before.
    EXPECT_FALSE(in.isDefined());
}

TEST(Interval, WritesAndReadsItsXMLForm) {
    R_Interval in;
    ASSERT_TRUE(in.parseXML("<min boundary=\"open\">1.5</min><max>7</max>", nullptr));
    std::string xml = xmlOf(in);
    // A max read without a boundary attribute is written back with boundary="closed" spelled out.
    EXPECT_EQ(xml, "<min boundary=\"open\">1.5</min><max boundary=\"closed\">7</max>");
    R_Interval back;
    ASSERT_TRUE(back.parseXML(xml, nullptr));
    EXPECT_EQ(back.getFlags().get(), 16);
    // An unknown end is left out of the XML entirely.
    EXPECT_EQ(xmlOf(R_Interval(R_Number(), R_Number(2))), "<max boundary=\"closed\">2</max>");
}

TEST(Interval, WritesAndReadsItsBinaryForm) {
    R_Interval in(R_Number(1), R_Number(2));
    const std::string golden =
        toBytes({4, 3, 1}) + doubleBytes(1) + toBytes({3, 1}) + doubleBytes(2) + toBytes({2, 17, 0, 0, 0});
    EXPECT_EQ(binaryOf(in), golden);
    // An interval with no ends still writes a fixed-size record, ten bytes here.
    EXPECT_EQ(binaryOf(R_Interval()), toBytes({4, 3, 0, 3, 0, 2, 0, 0, 0, 0}));

    R_BufferInputStream s(golden.data(), golden.size());
    // read reports only through ok, so ok starts true and is checked afterwards.
    bool ok = true;
    R_Interval back;
    back.read(s, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.getMax().format(), "2");
    EXPECT_EQ(back.getFlags().get(), 17);
}

// reversed is the golden form of an interval running from 3 down to 2.
TEST(Interval, RejectsDamagedBinaryForms) {
    const std::string reversed =
        toBytes({4, 3, 1}) + doubleBytes(3) + toBytes({3, 1}) + doubleBytes(2) + toBytes({2, 17, 0, 0, 0});
    const std::string good = binaryOf(R_Interval(R_Number(1), R_Number(2)));
    const std::pair<const char*, std::string> cases[] = {
        {"wrong-code", "\x05" + good.substr(1)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"min-above-max", reversed},
    };
    // Each damaged form must clear ok and leave the interval undefined, keeping nothing that was
    // read before the fault.
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(id);
        R_BufferInputStream s(bytes.data(), bytes.size());
        bool ok = true;
        R_Interval in;
        in.read(s, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(in.isDefined());
    }
}

// Item text is trimmed of blanks and line breaks on both sides and has its entities decoded. A
// comma in value is read as a decimal point, and an item may have empty text.
TEST(List, LoadsItemsFromXML) {
    R_List list;
    CollectingReporter rep;
    ASSERT_TRUE(
        list.parseXML("<item value=\"1\">  boy\n </item><item value=\"2,5\">gir&amp;l</item>"
                      "<item value=\"3\"></item>",
                      &rep));
    EXPECT_TRUE(rep.messages.empty());
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getText(0).str(), "boy");
    EXPECT_EQ(list.getText(1).str(), "gir&l");
    EXPECT_EQ(list.getValue(1).format(), "2.5");
    EXPECT_TRUE(list.getText(2).empty());
}

// A duplicate, missing or unknown value all give the same item message; no items at all gives a
// message of its own.
TEST(List, RejectsWrongDuplicateAndMissingItems) {
    struct Case {
        const char* id;
        std::string xml;
        std::vector<std::string> messages;
    };
    const std::string summary = "Error while processing list.";
    const std::string wrong = "data error closing block </item>: wrong or duplicate list item";
    const Case cases[] = {
        {"duplicate", "<item value=\"1\">a</item><item value=\"1\">b</item>", {wrong, summary}},
        {"no-value", "<item>a</item>", {wrong, summary}},
        {"unknown-value", "<item value=\"?\">a</item>", {wrong, summary}},
        {"empty", "<other>1</other>", {"List items missing.", summary}},
        {"broken", "<item value=\"1\">a", {"unfinished structure (missing end tags)", summary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_List list;
        CollectingReporter rep;
        EXPECT_FALSE(list.parseXML(c.xml, &rep));
        EXPECT_EQ(rep.messages, c.messages);
        // After any failure the list holds no items, not even the ones read before the fault.
        EXPECT_EQ(list.getCount(), 0);
    }
}

TEST(List, FindsTextsExactlyOrByNearestValue) {
    R_List list;
    ASSERT_TRUE(list.parseXML("<item value=\"1\">one</item><item value=\"2\">two</item>", nullptr));
    struct Case {
        double x;
        bool bestFit;
        const char* text;
    };
    // With bestFit the nearest value wins: the tie at 1.5 goes to the lower item, and values past
    // either end go to the end item. Without bestFit only an exact value matches, and anything
    // else gives empty text.
    const Case cases[] = {
        {1.4, true, "one"},  {1.5, true, "one"}, {1.6, true, "two"}, {1.4, false, ""},
        {2.0, false, "two"}, {-9, true, "one"},  {99, true, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.bestFit);
        EXPECT_EQ(list.findText(c.x, c.bestFit), c.text);
        EXPECT_EQ(list.findText(R_Number(c.x), c.bestFit), c.text);
    }
    // An undefined number, or a list with no items, gives empty text even with bestFit.
    EXPECT_EQ(list.findText(R_Number(), true), "");
    EXPECT_EQ(R_List().findText(1.0, true), "");
}

TEST(List, WritesAndReadsItsXMLAndBinaryForms) {
    R_List list;
    ASSERT_TRUE(list.parseXML("<item value=\"0.5\">a &lt; b</item><item value=\"-3\">\"c\"</item>", nullptr));
    std::string xml = xmlOf(list);
    // Text content is written with < escaped, but double quotes are left as they are.
    EXPECT_EQ(xml, "<item value=\"0.5\">a &lt; b</item><item value=\"-3\">\"c\"</item>");
    R_List fromXML;
    ASSERT_TRUE(fromXML.parseXML(xml, nullptr));
    EXPECT_EQ(fromXML.getText(0).str(), "a < b");

    // Golden binary form of the two items, in load order.
    const std::string golden = toBytes({7, 2, 2, 0, 0, 0}) + toBytes({1, 5, 0}) + "a < b" + toBytes({3, 1}) +
                               doubleBytes(0.5) + toBytes({1, 3, 0}) + "\"c\"" + toBytes({3, 1}) +
                               doubleBytes(-3);
    EXPECT_EQ(binaryOf(list), golden);
    R_BufferInputStream s(golden.data(), golden.size());
    bool ok = true;
    R_List back;
    back.read(s, ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.getText(1).str(), "\"c\"");
    EXPECT_EQ(back.getValue(1).format(), "-3");
}

TEST(List, RejectsDamagedBinaryFormsThroughTheOkFlag) {
    const std::string item1 = toBytes({1, 1, 0, 'a', 3, 1}) + doubleBytes(1);
    // Each form is broken in one way: a count that is zero, negative, huge or past the data, a
    // repeated item, an item with an undefined value, or a wrong leading code.
    const std::pair<const char*, std::string> cases[] = {
        {"count-zero", toBytes({7, 2, 0, 0, 0, 0})},
        {"count-negative", toBytes({7, 2, 0xFF, 0xFF, 0xFF, 0xFF}) + item1},
        {"count-huge", toBytes({7, 2, 0xFF, 0xFF, 0xFF, 0x7F}) + item1},
        {"count-beyond-data", toBytes({7, 2, 2, 0, 0, 0}) + item1},
        {"duplicate", toBytes({7, 2, 2, 0, 0, 0}) + item1 + item1},
        {"undefined-value", toBytes({7, 2, 1, 0, 0, 0, 1, 0, 0, 3, 0})},
        {"wrong-code", toBytes({4, 2, 1, 0, 0, 0}) + item1},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(id);
        R_BufferInputStream s(bytes.data(), bytes.size());
        bool ok = true;
        R_List list;
        list.read(s, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(list.getCount(), 0);
    }
}

// getText checks its index against the count, and parseXML may run only on a list that holds
// nothing yet.
TEST(List, LoadsOnceAndChecksItsIndex) {
    R_List list;
    ASSERT_TRUE(list.parseXML("<item value=\"1\">a</item>", nullptr));
    EXPECT_DEATH(list.getText(1), "index >= 0 && index < count.get\\(\\)");
    EXPECT_DEATH(list.parseXML("<item value=\"2\">b</item>", nullptr), "!text && !value");
}
