// The knowledge-base check: a clean fixture passes, and each way of breaking
// it (a reference no variable uses, a variable without the references it
// needs, lines short of the age range) gives exactly the expected lines, in
// either form of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb_tool_support.h"
#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_knowledgecheck.h"

using kbtool::cleanFixture;
using kbtool::replacedIn;

namespace {

// Each case that adds a reference replaces this closing tag of the fixture with the new element
// followed by the same tag, so the document stays closed after the insertion.
const char kExtraRefs[] = "</j2002>";

// A followed reference for boys over ages 0 to 18 with two lines.
std::string extraRef(const std::string& name, const std::string& x, const std::string& y) {
    // Lines at x 0 and 18 span the whole 0 to 18 age range, and there are two of them. So neither
    // the line-coverage rule nor the two-line rule tested below is broken by the added reference,
    // and only its variables can draw a finding.
    return "<ref><name>" + name + "</name><sex sex=\"male\"/><xyref><xvar>" + x + "</xvar><yvar>" + y +
           "</yvar></xyref><age><interval><min>0</min><max>18</max></interval></age><data type=\"sd\">"
           "<line x=\"0\"><x>1</x><sd>1</sd></line><line x=\"18\"><x>2</x><sd>1</sd></line></data></ref>\n"
           "</j2002>";
}

// The same kb.xml in dir is overwritten for each case. A load failure is reported through EXPECT
// and also returns the single line "(not loaded)". That line matches no expected list, so the case
// fails on that too.
std::vector<std::string> checkText(const std::string& text, R_TestTempDir& dir) {
    std::string path = dir.file("kb.xml");
    writeWholeFile(path, text);
    R_File file;
    R_A_ErrorReporter reporter;
    EXPECT_TRUE(file.LoadXML(path, &reporter)) << reporter.getText();
    if (!file.isOk()) return {"(not loaded)"};
    return R_KnowledgeCheck::run(file);
}

// id is the case's name in the trace. expected holds the check's exact lines in order; it is empty
// for a knowledge base that passes.
struct Case {
    const char* id;
    std::string text;
    std::vector<std::string> expected;
};

// noGirlsWeight turns the girls' weight reference into a second boys' one. Two cases build on it:
// one expects the missing-girls line, and the other marks WEIGHT as male-only and expects nothing.
std::vector<Case> cases() {
    std::string clean = cleanFixture();
    std::string noGirlsWeight =
        replacedIn(clean, "Weight girls", "<sex sex=\"female\"/>", "<sex sex=\"male\"/>");
    // Each expected list is compared as a whole vector, so order matters. Where a case has several
    // lines, reference findings come before variable findings, and boys before girls.
    return {
        {"clean", clean, {}},
        {"ref-names-no-variable",
         replacedIn(clean, "", kExtraRefs, extraRef("Height SDS boys", "AGE", "HEIGHT_SD")),
         {"reference \"Height SDS boys\": its variables (x AGE, y HEIGHT_SD) match no variable's x/y "
          "reference"}},
        {"ref-swapped-axes",
         replacedIn(clean, "", kExtraRefs, extraRef("Age by height", "HEIGHT", "AGE")),
         {"reference \"Age by height\": its variables (x HEIGHT, y AGE) match no variable's x/y reference"}},
        {"measured-without-girls",
         noGirlsWeight,
         {"variable WEIGHT: no growth reference for girls covers it (x AGE, y WEIGHT)"}},
        {"measured-without-xyref",
         replacedIn(clean, "", "<xyref><xvar>AGE</xvar><yvar>WEIGHT</yvar></xyref>\n  </var>", "</var>"),
         {"reference \"Weight boys\": its variables (x AGE, y WEIGHT) match no variable's x/y reference",
          "reference \"Weight girls\": its variables (x AGE, y WEIGHT) match no variable's x/y reference",
          "variable WEIGHT: it has no x/y reference, so no growth reference covers it"}},
        {"boys-only-variable-needs-no-girls-reference",
         replacedIn(noGirlsWeight, "", "data=\"real\"/>\n    <name>Weight</name>",
                    "data=\"real\" sex=\"male\"/>\n    <name>Weight</name>"),
         {}},
        {"calculated-declared-without-boys",
         replacedIn(clean, "BMI boys", "<yvar>BMI</yvar>", "<yvar>WEIGHT</yvar>"),
         {"variable BMI: no growth reference for boys covers it (x AGE, y BMI)"}},
        {"anamnestic-evaluated",
         replacedIn(clean, "", "HEIGHT:SD:LAST_DEFINED", "BIRTH_WEIGHT:SD"),
         {"variable BIRTH_WEIGHT: no growth reference for boys covers it (anamnestic BIRTH_WEIGHT)",
          "variable BIRTH_WEIGHT: no growth reference for girls covers it (anamnestic BIRTH_WEIGHT)"}},
        {"list-evaluated-by-percentile",
         replacedIn(clean, "", "HEIGHT:SD:LAST_DEFINED", "STAGE:LAST_DEFINED:P"),
         {"variable STAGE: it has no x/y reference, so no growth reference covers it"}},
        {"lines-end-early",
         replacedIn(clean, "Height girls", "<line x=\"18\">", "<line x=\"17\">"),
         {"reference \"Height girls\": its lines cover ages 0 to 17, not its whole age range 0 to 18"}},
        {"lines-start-late",
         replacedIn(clean, "Weight boys", "<line x=\"0\">", "<line x=\"0.5\">"),
         {"reference \"Weight boys\": its lines cover ages 0.5 to 10, not its whole age range 0 to 10"}},
        {"age-range-unbounded",
         replacedIn(clean, "BMI girls", "<max>18</max>", ""),
         {"reference \"BMI girls\": its age range is unbounded, but its lines cover only ages 0 to 18"}},
        // L = -1, S = 0.4: 1 + L*S*z is 0 at z = 2.5, so no value at +3 SD.
        {"lms-line-without-3-sd-value",
         replacedIn(clean, "Weight girls",
                    "<data type=\"logsd\">\n      <line x=\"0\"><x>3.2</x><sd>0.14</sd></line>\n"
                    "      <line x=\"10\"><x>31</x><sd>0.2</sd></line>",
                    "<data type=\"lms\"><line x=\"0\"><l>0.4</l><m>3.2</m><s>0.14</s></line>"
                    "<line x=\"5\"><l>-1</l><m>18</m><s>0.4</s></line>"
                    "<line x=\"10\"><l>-1</l><m>31</m><s>0.4</s></line>"),
         {"reference \"Weight girls\": its LMS line at x 5 gives no value at -3 or +3 SD"}},
        {"one-line",
         replacedIn(clean, "Height boys", "<line x=\"18\"><x>176</x><sd>7</sd></line>", ""),
         {"reference \"Height boys\": it has fewer than two lines by age, so it gives no SD score at any "
          "age"}},
    };
}

}  // namespace

// One folder serves every case because checkText reuses its file name. SCOPED_TRACE names the case
// whose lines differ.
TEST(KnowledgeCheck, ReportsEachProblemOnceAndNothingElse) {
    R_TestTempDir dir;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(checkText(c.text, dir), c.expected);
    }
}

// The added variable WFL has the x/y pair HEIGHT and WEIGHT, so the added reference matches a
// variable. Its age range stays 0 to 18.
TEST(KnowledgeCheck, ReferencesOverAnotherVariableThanAgeAreNotCheckedAgainstAges) {
    // Weight for length: its lines run over lengths (45 to 110 cm), far from
    // its age range, and that is right.
    std::string text =
        replacedIn(cleanFixture(), "", kExtraRefs,
                   "<var><id>WFL</id><properties type=\"calculated\" scope=\"followed\" data=\"real\"/>"
                   "<name>Weight for length</name><method><compute>WEIGHT</compute></method>"
                   "<xyref><xvar>HEIGHT</xvar><yvar>WEIGHT</yvar></xyref></var>\n" +
                       extraRef("Weight for length", "HEIGHT", "WEIGHT"));
    // These two edits move the lines from ages 0 and 18 to lengths 45 and 110, well outside the 0
    // to 18 age range. The empty result shows that those lines are not held against that range.
    text = replacedIn(text, "Weight for length", "<line x=\"0\">", "<line x=\"45\">");
    text = replacedIn(text, "Weight for length", "<line x=\"18\">", "<line x=\"110\">");
    R_TestTempDir dir;
    EXPECT_EQ(checkText(text, dir), std::vector<std::string>{});
}

// xml2bin must succeed first so that the binary file holds the same broken knowledge base. Then
// the check is run on each form.
TEST(KnowledgeCheck, ToolReportsTheSameLinesForEitherFormAndFailsOnThem) {
    R_TestTempDir dir;
    std::string xml = dir.file("broken.xml"), dat = dir.file("broken.dat");
    writeWholeFile(xml, replacedIn(cleanFixture(), "Height girls", "<line x=\"18\">", "<line x=\"17\">"));
    ASSERT_EQ(kbtool::runTool({"xml2bin", xml, dat}).status, R_KnowledgeTool::kOk);
    const std::string expected =
        "reference \"Height girls\": its lines cover ages 0 to 17, not its whole age range 0 to 18\n";
    // For both forms, the check's status is kFailed, the finding appears on out as one
    // newline-ended line, and err stays empty. So a finding is a failed check, not a tool error.
    for (const std::string& path : {xml, dat}) {
        SCOPED_TRACE(path);
        kbtool::ToolRun run = kbtool::runTool({"check", path});
        EXPECT_EQ(run.status, R_KnowledgeTool::kFailed);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
    }
}

// Both bundled files must pass with kOk and print nothing. err is streamed into the failure
// message so a failing run shows why.
TEST(KnowledgeCheck, BundledKnowledgeBasePassesInBothForms) {
    for (const std::string& path : {kbtool::bundledXml(), kbtool::bundledBinary()}) {
        SCOPED_TRACE(path);
        kbtool::ToolRun run = kbtool::runTool({"check", path});
        EXPECT_EQ(run.status, R_KnowledgeTool::kOk) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}
