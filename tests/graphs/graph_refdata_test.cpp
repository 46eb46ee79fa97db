// The reference data item of a graph block: its attribute forms, what it
// writes back and its binary round trip.
#include <gtest/gtest.h>

#include <string>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_graphrefdata.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmlrecipient.h"
#include "r_xmltextoutputbuffer.h"

namespace {

// Loads item from the attributes of a standalone "refdata" element.
class RefDataReader : public R_XMLRecipient {
public:
    // Holds a reference to the item, so the item must outlive the reader.
    explicit RefDataReader(R_GraphRefData& item) : item_(item) {}
    // Registers "refdata" as the one code before parsing and frees the codes afterwards whatever
    // the outcome; the result is true only when the string parsed and process reported a
    // successful load.
    bool read(const std::string& element) {
        setCodeCount(1);
        setCode(0, "refdata");
        R_XMLParser parser;
        bool ok = parser.parseString(element, *this) && loaded_;
        freeCodes();
        return ok;
    }
    // Stores LoadXML's result so that read can fail on a bad item even when the XML itself parses.
    const char* process(int, const std::string&, const R_XMLParameters& params) override {
        loaded_ = item_.LoadXML(params);
        return nullptr;
    }

private:
    R_GraphRefData& item_;
    // Starts false: an element that never reaches process makes read fail.
    bool loaded_ = false;
};

// Writes into a fixed 512-byte buffer and returns only the getLength() bytes written.
std::string attributesOf(const R_GraphRefData& item) {
    char buffer[512];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    out.openTag("refdata");
    item.WriteXML(out);
    out.endStandaloneTag();
    return std::string(buffer, out.getLength());
}

// "sex age range show" in a short form: sex m/f/-, age or -, x range or -.
std::string describe(const R_GraphRefData& item) {
    // Sex 0 reads as "m"; any other value the item holds reads as "f".
    std::string s = item.hasSex() ? (item.getSex() == 0 ? "m" : "f") : "-";
    s += " " + (item.getAge().isDefined() ? item.getAge().format() : std::string("-"));
    s += " " + (item.isRangeX() ? R_Number(item.getXFrom()).format() + ".." + R_Number(item.getXTo()).format()
                                : std::string("-"));
    s += item.isShow() ? " show" : " hide";
    return s;
}

}  // namespace

// The cases pin the loading rules: "Yes" is not taken as yes, attribute order does not matter, a
// lone x_from gives no range, an unknown sex leaves none, and " 1,5 " loads as 1.5; the written
// form always carries show.
TEST(GraphRefData, AttributeFormsLoadAndWriteBack) {
    struct Case {
        const char* id;
        const char* element;
        const char* described;
        const char* written;
    } cases[] = {
        {"empty", "<refdata/>", "- - - hide", "<refdata show=\"no\" />"},
        {"show-case", "<refdata show=\"Yes\"/>", "- - - hide", "<refdata show=\"no\" />"},
        {"show-first-then-male", "<refdata show=\"yes\" sex=\"male\"/>", "m - - show",
         "<refdata sex=\"male\" show=\"yes\" />"},
        {"female-age-comma", "<refdata sex=\"female\" age=\" 1,5 \"/>", "f 1.5 - hide",
         "<refdata age=\"1.5\" sex=\"female\" show=\"no\" />"},
        {"other-sex", "<refdata sex=\"boy\"/>", "- - - hide", "<refdata show=\"no\" />"},
        {"x-from-only", "<refdata x_from=\"0\"/>", "- - - hide", "<refdata show=\"no\" />"},
        {"x-range", "<refdata x_to=\"2\" x_from=\"0\" show=\"yes\"/>", "- - 0..2 show",
         "<refdata show=\"yes\" x_from=\"0\" x_to=\"2\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_GraphRefData item;
        // Defined only after loading, even from an empty element.
        EXPECT_FALSE(item.isDefined());
        RefDataReader reader(item);
        ASSERT_TRUE(reader.read(c.element));
        EXPECT_TRUE(item.isDefined());
        EXPECT_EQ(describe(item), c.described);
        EXPECT_EQ(attributesOf(item), c.written);
    }
}

TEST(GraphRefData, BinaryFormRoundTripsAndMarksDefined) {
    R_GraphRefData item;
    RefDataReader reader(item);
    ASSERT_TRUE(reader.read("<refdata sex=\"female\" show=\"yes\" age=\"3\" x_from=\"1\" x_to=\"4\"/>"));
    R_BufferOutputStream out;
    item.WriteBinary(out);
    // Every prefix shorter than the full data, from 0 bytes up, must fail; ok starts true so the
    // check proves ReadBinary clears it, and the copy must stay undefined.
    for (size_t cut = 0; cut < out.data().size(); ++cut) {
        R_BufferInputStream in(out.data().data(), cut);
        R_GraphRefData copy;
        bool ok = true;
        copy.ReadBinary(in, ok);
        EXPECT_FALSE(ok) << cut;
        EXPECT_FALSE(copy.isDefined()) << cut;
    }
    // Only the full length restores the item, with sex, age, range and show intact.
    R_BufferInputStream in(out.data().data(), out.data().size());
    R_GraphRefData copy;
    bool ok = true;
    copy.ReadBinary(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(copy.isDefined());
    EXPECT_EQ(describe(copy), "f 3 1..4 show");
}
