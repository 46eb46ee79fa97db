// The knowledge file: loading the XML and binary forms, writing both, the
// checks that both forms apply, and the lookups of variables and references.
#include <gtest/gtest.h>

#include <string>

#include "kb_fixture.h"
#include "r_file.h"
#include "r_interval.h"
#include "r_knowledgetextfactory.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmltextoutput.h"
#include "r_number.h"
#include "r_reference.h"
#include "r_variable.h"

using namespace kbtest;

namespace {

// Writes the file's binary form under the given name in the temporary directory and returns the
// bytes read back. A failed write is recorded but does not stop the test. The tests compare these
// byte strings to show that two loads hold the same content.
std::string binaryOf(const R_File& file, const std::string& name) {
    std::string path = tempPath(name);
    EXPECT_TRUE(file.WriteBinary(path));
    return readWholeFile(path);
}

}  // namespace

// The minimal fixture has five variables and two references, and the age variable is at index 0.
TEST(KnowledgeFile, MinimalFixtureLoadsFromXml) {
    R_File file;
    std::string errors;
    ASSERT_TRUE(loadXmlText(file, minimalXml(), &errors)) << errors;
    EXPECT_EQ(errors, "");
    const R_FileStatistics& stats = file.getStatistics();
    EXPECT_EQ(stats.getVarCount(), 5);
    EXPECT_EQ(stats.getRefCount(), 2);
    EXPECT_STREQ(stats.getVarId(1), "HEIGHT");
    EXPECT_EQ(file.getAgeVariableIndex(), 0);
    EXPECT_TRUE(file.getAgeVariable().isAge());

    // The followed list holds only measured, followed variables. findPosition ignores case
    // ("weight" finds WEIGHT) and gives the position within this list. indexOf gives 2 for the
    // same name, so it counts differently from findPosition.
    const R_MeasuredVariables& followed = file.getFollowedVars();
    ASSERT_EQ(followed.getCount(), 2);
    EXPECT_EQ(followed.getVariable(0).str(), "HEIGHT");
    EXPECT_EQ(followed.getVariable(1).str(), "WEIGHT");
    EXPECT_EQ(followed.findPosition("weight"), 1);
    EXPECT_EQ(followed.indexOf("weight"), 2);
    // Calculated, anamnestic and unknown names all give -1, so only the two measured followed
    // variables are found.
    EXPECT_EQ(followed.findPosition("HEIGHT_SD"), -1);  // calculated, not measured
    EXPECT_EQ(followed.findPosition("MOTHER_HEIGHT"), -1);
    EXPECT_EQ(followed.findPosition("NOSUCH"), -1);
    // The one measured anamnestic variable lands here, and contains also matches without regard to
    // case.
    const R_MeasuredVariables& anamnestic = file.getAnamnesticVars();
    ASSERT_EQ(anamnestic.getCount(), 1);
    EXPECT_TRUE(anamnestic.contains("mother_height"));

    // Variable 3 is calculated and has four methods. Method returns each one in its expanded code
    // form, while Definition returns a different text for the same index.
    const R_Variable& sds = file.getVariable(3);
    EXPECT_TRUE(sds.isCalculated());
    ASSERT_EQ(sds.getMethods().MethodCount(), 4);
    EXPECT_EQ(sds.getMethods().Method(0).str(), "@A>0&$M");
    EXPECT_EQ(sds.getMethods().Method(1).str(), "@B");
    EXPECT_EQ(sds.getMethods().Method(2).str(), "1");
    EXPECT_EQ(sds.getMethods().Method(3).str(), "@C");
    EXPECT_EQ(sds.getMethods().Definition(1).str(), "SD LAST_DEFINED");
    // A file built without a text factory has no texts, so any text lookup gives -1.
    EXPECT_EQ(file.findText("start"), -1);
}

// A knowledge file is read in the encoding it declares: in UTF-8 its Czech
// names come out as the system's Windows-1250 texts; in an encoding that
// cannot be read it fails with the reason.
TEST(KnowledgeFile, XmlFileIsReadInTheEncodingItDeclares) {
    const std::string windows1250 = "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>";
    std::string utf8 = replaced(replaced(minimalXml(), windows1250, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                "<name>Vyska</name>", "<name>V\xC3\xBD\xC5\xA1ka</name>");
    R_File file;
    std::string errors;
    ASSERT_TRUE(loadXmlText(file, utf8, &errors, "utf8.xml")) << errors;
    EXPECT_EQ(file.getVariable(1).getName().str(), "V\xFD\x9Aka");

    R_File refused;
    // An encoding name the reader does not know fails the load, and the reported message quotes
    // that name.
    EXPECT_FALSE(loadXmlText(refused, replaced(minimalXml(), "Windows-1250", "EBCDIC-CZ"), &errors, "ebcdic.xml"));
    EXPECT_NE(errors.find("encoding \"EBCDIC-CZ\" cannot be read"), std::string::npos) << errors;
}

// Writing, reading and writing the binary form again must give identical bytes, so the binary form
// carries everything its writer emits.
TEST(KnowledgeFile, BinaryFormReloadsToTheSameBytes) {
    R_File fromXml;
    ASSERT_TRUE(loadXmlText(fromXml, minimalXml()));
    std::string first = binaryOf(fromXml, "first.dat");
    // The binary form starts with the file's record code byte.
    EXPECT_EQ(static_cast<unsigned char>(first[0]), R_File::kRecordCode);

    R_File fromBinary;
    ASSERT_TRUE(fromBinary.ReadBinary(tempPath("first.dat")));
    EXPECT_EQ(fromBinary.getAgeVariableIndex(), 0);
    EXPECT_EQ(fromBinary.getFollowedVars().getCount(), 2);
    EXPECT_EQ(binaryOf(fromBinary, "second.dat"), first);
}

// Condition texts that contain comparisons and "and" survive the XML writer and reader unchanged.
TEST(KnowledgeFile, XmlFormRoundTripsWithComparisonsAndAnd) {
    // Conditions whose expanded form holds '<', '>' and '&' must survive the
    // XML writer and reader unchanged.
    std::string text =
        variant("height:last_defined gt 0 and male", "(height:p lt 3 or height:p gteq 97) and weight # 0");
    R_File original;
    std::string errors;
    ASSERT_TRUE(loadXmlText(original, text, &errors)) << errors;
    std::string path = tempPath("written.xml");
    ASSERT_TRUE(original.WriteXML(path));

    R_File again;
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(again.LoadXML(path, &reporter)) << reporter.getText();
    // Worked trace of the condition "(height:p lt 3 or height:p gteq 97) and weight # 0". It
    // becomes "(@A<3|@A>=97)&@B<>0": lt becomes <, gteq becomes >=, or becomes |, and becomes &,
    // and # becomes <>. Both uses of height:p share @A, and weight becomes @B.
    EXPECT_EQ(again.getVariable(3).getMethods().Method(0).str(), "(@A<3|@A>=97)&@B<>0");
    // Equal binary bytes show that the XML round trip lost nothing the binary writer records.
    EXPECT_EQ(binaryOf(again, "again.dat"), binaryOf(original, "original.dat"));
}

// Each case is a damaged fixture paired with messages that must each appear somewhere in the
// collected error text. An XML file with two age variables gets the same message as one with none.
TEST(KnowledgeFile, XmlLoadErrorsAreReported) {
    const struct {
        const char* id;
        std::string text;
        std::vector<const char*> messages;
    } cases[] = {
        {"no-info",
         variant("<filename>minimal.xml</filename>", ""),
         {"No file information defined", "Error while making file statistics", "Statistics not loaded",
          "Error while processing file."}},
        {"var-without-id",
         variant("<id>WEIGHT</id>", ""),
         {"too much variables", "Error while processing file."}},
        {"no-age", variant("type=\"age\"", "type=\"index\""), {"No age-coding variable defined."}},
        {"two-ages", variant("type=\"measured\"", "type=\"age\""), {"No age-coding variable defined."}},
        {"duplicate-graphlines",
         variant("<var>",
                 "<graphlines><sdslines><list><item value=\"1\">1</item></list></sdslines>"
                 "<percentilelines><list><item value=\"50\">P50</item></list></percentilelines>"
                 "</graphlines><var>"),
         {"duplicate line definition"}},
        {"texts",
         variant("<var>", "<text><id>start</id></text><var>"),
         {"Texts are not supported by this version of the knowledge file loader."}},
        {"type-letter-case",
         variant("type=\"measured\"", "type=\"Measured\""),
         {"wrong variable type", "error loading variable"}},
        {"double-name",
         variant("<name>Vyska</name>", "<name>Vyska</name><name>B</name>"),
         {"double defined name"}},
        {"list-with-one-item",
         variant(
             "data=\"real\"/>\n    <name>Hmotnost</name>",
             "data=\"list\"/><name>Hmotnost</name><values><list><item value=\"1\">a</item></list></values>"),
         {"No list items.", "Error while processing variable."}},
        {"calculated-without-methods",
         variant("type=\"measured\" scope=\"followed\" data=\"real\"/>\n    <name>Hmotnost",
                 "type=\"calculated\" scope=\"followed\" data=\"real\"/>\n    <name>Hmotnost"),
         {"No compute methods."}},
        {"methods-in-measured",
         variant("<name>Hmotnost</name>", "<name>Hmotnost</name><method><compute>weight</compute></method>"),
         {"Compute methods in followed variable."}},
        {"empty-compute",
         variant("<compute>height:sd</compute>", "<compute></compute>"),
         {"unrecognized code in equation",
          "Error while processing equation (wrong format or none defined)."}},
        {"unknown-variable-in-method",
         variant("<compute>height:sd</compute>", "<compute>length:sd</compute>"),
         {"error in method", "variable method load error"}},
        {"bad-condition", variant("height:last_defined gt 0", "height:foo gt 0"), {"error in condition"}},
        // The pre-scan counts two identifiers in one variable, so the count
        // still matches when another variable has none.
        {"id-not-in-pre-scan",
         replaced(variant("<id>WEIGHT</id>", "<id>WEIGHT</id><id>EXTRA</id>"), "<id>MOTHER_HEIGHT</id>", ""),
         {"Variable identification does notch match pre-scan.", "error loading variable"}},
    };
    // Every case must fail the load, leave the file not ok, and report each listed message.
    // SCOPED_TRACE names the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_File file;
        std::string errors;
        EXPECT_FALSE(loadXmlText(file, c.text, &errors));
        EXPECT_FALSE(file.isOk());
        for (const char* m : c.messages) EXPECT_NE(errors.find(m), std::string::npos) << m << "\n" << errors;
    }
}

// Damages the binary form of the fixture by overwriting a variable's property word, truncating it,
// changing its first byte, or emptying it.
TEST(KnowledgeFile, BinaryLoadChecksTheAgeVariableAndDamage) {
    R_File fromXml;
    ASSERT_TRUE(loadXmlText(fromXml, minimalXml()));
    std::string bytes = binaryOf(fromXml, "good.dat");
    // The property word of a variable record: record code 8, then the tagged integer.
    auto props = [](int32_t word) {
        // After the two header bytes, the word is written least significant byte first. For
        // example, 0x00000105 is written as 05 01 00 00.
        std::string s = "\x08\x02";
        for (int i = 0; i < 4; ++i) s += static_cast<char>((word >> (8 * i)) & 0xff);
        return s;
    };
    const int32_t age = R_Variable::kAge | R_Variable::kFollowed | R_Variable::kReal | R_Variable::kMale |
                        R_Variable::kFemale;
    const int32_t mother = R_Variable::kMeasured | R_Variable::kAnamnestic | R_Variable::kReal |
                           R_Variable::kMale | R_Variable::kFemale;
    // Copies the good bytes and replaces the first six-byte match: two header bytes plus the
    // four-byte word. If there is no match, the failure is recorded and the bytes are returned
    // unchanged.
    auto patched = [&](int32_t from, int32_t to) {
        std::string b = bytes;
        size_t at = b.find(props(from));
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) b.replace(at, 6, props(to));
        return b;
    };
    const struct {
        const char* id;
        std::string bytes;
    } cases[] = {
        {"no-age", patched(age, (age & ~R_Variable::kAge) | R_Variable::kIndex)},
        {"truncated", bytes.substr(0, bytes.size() - 1)},
        {"wrong-record-code", "\x0a" + bytes.substr(1)},
        {"empty", ""},
    };
    // Each damaged image must be refused, and the file must be left not ok.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = tempPath(std::string(c.id) + ".dat");
        writeFile(path, c.bytes);
        R_File file;
        EXPECT_FALSE(file.ReadBinary(path));
        EXPECT_FALSE(file.isOk());
    }
    // A path that does not exist is refused as well.
    R_File missing;
    EXPECT_FALSE(missing.ReadBinary(tempPath("no-such-file.dat")));

    // Two age variables in the binary form: the first of them counts.
    writeFile(tempPath("two-ages.dat"), patched(mother, (mother & ~R_Variable::kMeasured) | R_Variable::kAge));
    // Unlike the XML loader, the binary reader accepts two age variables. The age index stays at
    // the first one, 0, while variable 4 still reports isAge.
    R_File twoAges;
    ASSERT_TRUE(twoAges.ReadBinary(tempPath("two-ages.dat")));
    EXPECT_EQ(twoAges.getAgeVariableIndex(), 0);
    EXPECT_TRUE(twoAges.getVariable(4).isAge());
}

// With no graph line definitions, both kinds report zero lines. Both forms still round-trip to the
// same binary bytes.
TEST(KnowledgeFile, FileWithoutGraphLinesLoadsInBothForms) {
    R_File fromXml;
    std::string errors;
    ASSERT_TRUE(loadXmlText(fromXml, withoutElement("graphlines"), &errors)) << errors;
    EXPECT_EQ(fromXml.getGraphLines().getFormat(R_GraphRefLines::kKindSd).getLineCount(), 0);
    EXPECT_EQ(fromXml.getGraphLines().getFormat(R_GraphRefLines::kKindPercentiles).getLineCount(), 0);
    // Its binary form reads back.
    std::string bytes = binaryOf(fromXml, "no-lines.dat");
    R_File fromBinary;
    ASSERT_TRUE(fromBinary.ReadBinary(tempPath("no-lines.dat")));
    EXPECT_EQ(fromBinary.getGraphLines().getFormat(R_GraphRefLines::kKindSd).getLineCount(), 0);
    EXPECT_EQ(binaryOf(fromBinary, "no-lines-again.dat"), bytes);
    // Its XML form, written again, loads again.
    ASSERT_TRUE(fromBinary.WriteXML(tempPath("no-lines.xml")));
    R_File again;
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(again.LoadXML(tempPath("no-lines.xml"), &reporter)) << reporter.getText();
    EXPECT_EQ(binaryOf(again, "no-lines-third.dat"), bytes);
}

// The first argument picks between references. At age 5 with height's reference, 0 gives reference
// 0 and 1 gives reference 1, while 2 gives none. Age 19, an empty number, or variable 2's
// reference all give -1.
TEST(KnowledgeFile, FindsReferencesBySexAgeAndVariables) {
    R_File file;
    ASSERT_TRUE(loadXmlText(file, minimalXml()));
    const R_XYVar& heightRef = file.getVariable(1).getXYRef();
    EXPECT_EQ(file.findReference(0, R_Number(5.0), heightRef), 0);
    EXPECT_EQ(file.findReference(1, R_Number(5.0), heightRef), 1);
    EXPECT_EQ(file.findReference(2, R_Number(5.0), heightRef), -1);
    EXPECT_EQ(file.findReference(0, R_Number(19.0), heightRef), -1);
    EXPECT_EQ(file.findReference(0, R_Number(), heightRef), -1);
    EXPECT_EQ(file.findReference(0, R_Number(5.0), file.getVariable(2).getXYRef()), -1);
    // The strict lookup takes an age interval that must fit inside the reference. Reference 1
    // covers 0.5 to 17 but not up to 18.5.
    EXPECT_EQ(file.findReferenceStrict(1, R_Interval(0.5, 17.0), heightRef), 1);
    EXPECT_EQ(file.findReferenceStrict(1, R_Interval(0.5, 18.5), heightRef), -1);
    // Reference names keep their case and spaces as written in the fixture.
    EXPECT_EQ(file.getReference(1).getName().str(), "Vyska divek");
}


namespace {
// A text of the knowledge file as a test double: its content is "<id>X</id>"
// (a content holding "bad" does not load); its record is a marker byte and
// the id.
class StubText : public R_KnowledgeText {
public:
    // Takes the text between the first <id> and the first </id>, trimmed. For "<id>Help</id>", a
    // is 0 and b is 8, so substr(4, 4) is "Help". Any "bad" in the content, or a missing tag,
    // refuses the text.
    bool LoadXML(const char* textXML, const R_File&, R_XMLErrorReporter*) override {
        std::string t = textXML;
        size_t a = t.find("<id>"), b = t.find("</id>");
        if (t.find("bad") != std::string::npos || a == std::string::npos || b == std::string::npos) return false;
        id_.setTrimmed(t.substr(a + 4, b - a - 4));
        return true;
    }
    // Reads back what WriteBinary wrote, in the same order: the 'S' marker, then the id.
    void ReadBinary(R_InputStream& in, bool& ok) override {
        if (ok && !in.expectCode('S')) ok = false;
        id_.read(in, ok);
    }
    void WriteBinary(R_OutputStream& out) const override {
        out.putByte('S');
        id_.write(out);
    }
    // Writes the same <id> element that LoadXML parses, so the stub's XML form reloads.
    void WriteXML(R_XMLTextOutput& out, const R_File&) const override {
        out.openTag("id");
        out.endOpenTag();
        out.putTextObject(id_);
        out.closeTag("id");
    }
    // Id, title and meta all return the one stored id.
    const R_String& Id() const override { return id_; }
    const R_String& Title() const override { return id_; }
    const R_String& Meta() const override { return id_; }

private:
    R_String id_;
};

// Hands out a fresh stub for each text element the file loads.
class StubTexts : public R_KnowledgeTextFactory {
public:
    std::unique_ptr<R_KnowledgeText> createText() const override { return std::make_unique<StubText>(); }
};
// A single constant factory with static storage, so the pointer given to each R_File stays valid
// for the whole test run.
const StubTexts kStubTexts;

// Inserts two texts, "start" and "Help", ahead of the first variable.
std::string withTexts() {
    return variant("<var>", "<text><id>start</id></text><text><id>Help</id></text><var>");
}
}  // namespace

// Unlike the statistics' variable lookup, findText matches case exactly: "help" is not found.
TEST(KnowledgeFile, TextsLoadThroughTheFactoryInBothForms) {
    R_File file(&kStubTexts);
    std::string errors;
    ASSERT_TRUE(loadXmlText(file, withTexts(), &errors)) << errors;
    ASSERT_EQ(file.getStatistics().getTextCount(), 2);
    EXPECT_EQ(file.getText(1).Id().str(), "Help");
    EXPECT_EQ(file.findText("Help"), 1);
    EXPECT_EQ(file.findText("help"), -1);
    EXPECT_EQ(file.findText("start"), 0);

    // Goes from XML to binary, binary to XML, and XML back to binary, then requires the last bytes
    // to equal the first.
    std::string bin = tempPath("texts.dat"), xml = tempPath("texts.xml");
    ASSERT_TRUE(file.WriteBinary(bin));
    R_File binary(&kStubTexts);
    ASSERT_TRUE(binary.ReadBinary(bin));
    EXPECT_EQ(binary.findText("Help"), 1);
    ASSERT_TRUE(binary.WriteXML(xml));
    R_File again(&kStubTexts);
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(again.LoadXML(xml, &reporter)) << reporter.getText();
    EXPECT_EQ(binaryOf(again, "again.dat"), readWholeFile(bin));

    // Without a factory the same file is refused in both forms.
    R_File refused;
    EXPECT_FALSE(refused.ReadBinary(bin));
    R_File refusedXml;
    EXPECT_FALSE(refusedXml.LoadXML(xml, &reporter));
    EXPECT_NE(reporter.getText().find("Texts are not supported"), std::string::npos);
}

// One text whose loader refuses ("bad") fails the whole file. The report names both the text and
// the file.
TEST(KnowledgeFile, ATextThatDoesNotLoadFailsTheFile) {
    R_File file(&kStubTexts);
    std::string errors;
    EXPECT_FALSE(loadXmlText(file, variant("<var>", "<text><id>bad</id></text><var>"), &errors));
    EXPECT_NE(errors.find("error loading text"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error while processing file."), std::string::npos) << errors;
}
