// The knowledge-base tool: bad arguments give the usage and status 2; files
// that cannot be read, loaded or written give a clear message and status 1
// without touching an existing output; the XML -> binary -> XML round trip of
// the bundled knowledge base reproduces both forms byte for byte; the built
// command returns the tool's status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "kb_tool_support.h"

using kbtool::runTool;
using kbtool::ToolRun;

// POSIX does not require a header to declare environ, so it is declared here for posix_spawn,
// which hands the child the test's own environment.
extern char** environ;

// Each argument error must give status kUsage and nothing on standard output. Its message must
// come first on standard error, followed by the usage text. For example, {"check", "a", "b"} gives
// "check takes one file, not 2" and then the usage.
TEST(KnowledgeTool, BadArgumentsGiveTheUsageAndStatusTwo) {
    struct Case {
        const char* id;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"none", {}, "pelam-kb: no command given\n"},
        {"unknown-command", {"convert", "a", "b"}, "pelam-kb: unknown command \"convert\"\n"},
        {"upper-case-command", {"CHECK", "a"}, "pelam-kb: unknown command \"CHECK\"\n"},
        {"check-without-file", {"check"}, "pelam-kb: check takes one file, not 0\n"},
        {"check-two-files", {"check", "a", "b"}, "pelam-kb: check takes one file, not 2\n"},
        {"convert-one-file", {"xml2bin", "a.xml"}, "pelam-kb: xml2bin takes two files, not 1\n"},
        {"convert-three-files", {"bin2xml", "a", "b", "c"}, "pelam-kb: bin2xml takes two files, not 3\n"},
        {"empty-name", {"xml2bin", "a.xml", ""}, "pelam-kb: empty file name\n"},
        {"output-is-input", {"xml2bin", "a.xml", "a.xml"}, "pelam-kb: the output would replace the input\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, R_KnowledgeTool::kUsage);
        EXPECT_EQ(run.out, "");
        // The text before "usage:" must equal the message exactly. If "usage:" is missing, find
        // gives npos and substr keeps all of err, and the next check then fails as well.
        EXPECT_EQ(run.err.substr(0, run.err.find("usage:")), c.message);
        EXPECT_NE(run.err.find("usage: pelam-kb xml2bin IN.xml OUT.dat"), std::string::npos) << run.err;
    }
}

// The binary fixture is made by the tool itself from the clean XML. A truncated copy keeps the
// first half, cut down by integer halving: 1001 bytes would keep 500.
TEST(KnowledgeTool, UnreadableAndWrongInputsFailWithTheirReason) {
    R_TestTempDir dir;
    const std::string missing = dir.file("missing.xml"), empty = dir.file("empty"),
                      text = dir.file("notes.txt"), brokenXml = dir.file("broken.xml"),
                      truncated = dir.file("truncated.dat"), xml = dir.file("kb.xml"),
                      dat = dir.file("kb.dat");
    writeWholeFile(empty, "");
    writeWholeFile(text, "AGE HEIGHT WEIGHT\n");
    writeWholeFile(brokenXml, "<?xml version='1.0'?>\n<j2002><info><filename>x</filename>\n");
    writeWholeFile(xml, kbtool::cleanFixture());
    // ASSERT stops the test here because the truncated file and the xml2bin-of-binary case both
    // depend on kb.dat.
    ASSERT_EQ(runTool({"xml2bin", xml, dat}).status, R_KnowledgeTool::kOk);
    std::string binary = readWholeFile(dat);
    writeWholeFile(truncated, binary.substr(0, binary.size() / 2));

    struct Case {
        const char* id;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"missing", {"check", missing}, missing + ": cannot read the file: No such file or directory"},
        {"folder", {"check", dir.path()}, dir.path() + ": cannot read the file: Is a directory"},
        {"empty", {"check", empty}, empty + ": the file is empty"},
        {"not-a-knowledge-base", {"check", text}, text + ": neither the XML nor the binary form"},
        {"broken-xml", {"check", brokenXml}, brokenXml + ": Error while processing file."},
        {"truncated-binary", {"check", truncated}, truncated + ": not a valid knowledge base (binary form)"},
        {"xml2bin-of-binary",
         {"xml2bin", dat, dir.file("out.dat")},
         dat + ": holds the binary form, not the XML form"},
        {"bin2xml-of-xml",
         {"bin2xml", xml, dir.file("out.xml")},
         xml + ": holds the XML form, not the binary form"},
        {"bin2xml-missing", {"bin2xml", missing, dir.file("out.xml")}, missing + ": cannot read the file"},
        {"output-folder-missing",
         {"xml2bin", xml, dir.file("no/such/folder.dat")},
         dir.file("no/such/folder.dat") + ": cannot write the binary form"},
    };
    // These are not argument errors, so each case wants status kFailed, no usage text, and the
    // message somewhere in standard error after the tool's prefix. Matching with find lets the
    // tool add more text around the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, R_KnowledgeTool::kFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("pelam-kb: " + c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("usage:"), std::string::npos);
    }
}

// Removing the closing root element breaks the fixture so that both conversions fail. Outputs that
// already exist with known contents must come through both failures unchanged.
TEST(KnowledgeTool, FailedConversionLeavesTheExistingOutputAlone) {
    R_TestTempDir dir;
    const std::string broken = dir.file("broken.xml"), out = dir.file("kb.dat"), outXml = dir.file("kb.xml");
    // An empty reference name makes replacedIn search from the start of the text, so the first
    // "</j2002>" is removed.
    writeWholeFile(broken, kbtool::replacedIn(kbtool::cleanFixture(), "", "</j2002>", ""));
    writeWholeFile(out, "previous binary");
    writeWholeFile(outXml, "previous XML");
    EXPECT_EQ(runTool({"xml2bin", broken, out}).status, R_KnowledgeTool::kFailed);
    EXPECT_EQ(runTool({"bin2xml", broken, outXml}).status, R_KnowledgeTool::kFailed);
    EXPECT_EQ(readWholeFile(out), "previous binary");
    EXPECT_EQ(readWholeFile(outXml), "previous XML");
}

TEST(KnowledgeTool, RoundTripOfTheBundledKnowledgeBaseReproducesBothForms) {
    // Lines are written to XML with every digit, so from the first conversion
    // on every form comes back byte for byte.
    R_TestTempDir dir;
    const std::string dat1 = dir.file("1.dat"), xml1 = dir.file("1.xml"), dat2 = dir.file("2.dat"),
                      xml2 = dir.file("2.xml");
    // The chain is bundled XML, 1.dat, 1.xml, 2.dat, 2.xml. Each step reads the step before it, so
    // a failure stops the test instead of comparing missing files.
    ASSERT_EQ(runTool({"xml2bin", kbtool::bundledXml(), dat1}).status, R_KnowledgeTool::kOk);
    ASSERT_EQ(runTool({"bin2xml", dat1, xml1}).status, R_KnowledgeTool::kOk);
    ASSERT_EQ(runTool({"xml2bin", xml1, dat2}).status, R_KnowledgeTool::kOk);
    ASSERT_EQ(runTool({"bin2xml", dat2, xml2}).status, R_KnowledgeTool::kOk);
    std::string firstXml = readWholeFile(xml1);
    // A lower bound on the size keeps two empty or near-empty outputs from passing the equality
    // checks below.
    EXPECT_GT(firstXml.size(), 10000u);
    // EXPECT_TRUE on == rather than EXPECT_EQ keeps a failure from printing both large files in
    // full.
    EXPECT_TRUE(readWholeFile(xml2) == firstXml) << "the XML written from the binary form changed";
    EXPECT_TRUE(readWholeFile(dat2) == readWholeFile(dat1)) << "the binary form changed through XML";
    // The build's binary form is the tool's conversion of the bundled XML.
    EXPECT_TRUE(readWholeFile(dat1) == readWholeFile(kbtool::bundledBinary()));
}

// LMS data with WHO's restricted rule convert both ways unchanged and pass the check.
TEST(KnowledgeTool, LmsReferenceConvertsBothWaysAndPassesTheCheck) {
    R_TestTempDir dir;
    const std::string xml0 = dir.file("0.xml"), dat1 = dir.file("1.dat"), xml1 = dir.file("1.xml"),
                      dat2 = dir.file("2.dat");
    // The first logsd data block after the "Weight girls" name is swapped for a restricted LMS
    // block with two lines. The second line has x="121" div="12", that is 121 / 12 months.
    std::string text = kbtool::replacedIn(
        kbtool::cleanFixture(), "Weight girls",
        "<data type=\"logsd\">\n      <line x=\"0\"><x>3.2</x><sd>0.14</sd></line>\n"
        "      <line x=\"10\"><x>31</x><sd>0.2</sd></line>",
        "<data type=\"lms\" restricted=\"yes\"><line x=\"0\"><l>0.3809</l><m>3.2322</m><s>0.14171</s></line>"
        "<line x=\"121\" div=\"12\"><l>-0.5684</l><m>31.2003</m><s>0.15924</s></line>");
    writeWholeFile(xml0, text);
    // The streamed message runs the check a second time, and only on failure, so that its report
    // appears.
    ASSERT_EQ(runTool({"check", xml0}).status, R_KnowledgeTool::kOk) << runTool({"check", xml0}).out;
    ASSERT_EQ(runTool({"xml2bin", xml0, dat1}).status, R_KnowledgeTool::kOk);
    ASSERT_EQ(runTool({"bin2xml", dat1, xml1}).status, R_KnowledgeTool::kOk);
    ASSERT_EQ(runTool({"xml2bin", xml1, dat2}).status, R_KnowledgeTool::kOk);
    // Equal binaries show that the LMS block survives binary, then XML, then binary again
    // unchanged.
    EXPECT_TRUE(readWholeFile(dat2) == readWholeFile(dat1));
    std::string written = readWholeFile(xml1);
    EXPECT_NE(written.find("<data type=\"lms\" restricted=\"yes\">"), std::string::npos) << written;
    EXPECT_NE(written.find("-0.5684"), std::string::npos);
    // The written XML gives x as the quotient itself: 121 / 12 = 10.083333333333334, with every
    // digit and no div attribute.
    EXPECT_NE(written.find("x=\"10.083333333333334\""), std::string::npos);
    EXPECT_EQ(runTool({"check", dat1}).status, R_KnowledgeTool::kOk) << runTool({"check", dat1}).out;
}

namespace {
// Runs the built command with args; its exit status, or -1.
int runCommand(const std::vector<std::string>& args, const std::string& outFile) {
    // argv[0] is the built command's path. posix_spawn does not search PATH, so the path is used
    // as given.
    std::vector<std::string> all{PELAM_KB_COMMAND};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // std::string::data() gives a non-const char* under C++17. The strings in all must outlive
    // argv and the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output opens on outFile, truncated each time, so the log holds only the
    // latest run.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error is joined to the same file, so usage text and errors written there are
    // captured too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A failed wait or an exit by signal counts as -1, which matches no tool status.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
}  // namespace

TEST(KnowledgeTool, BuiltCommandExitsWithTheToolStatus) {
    R_TestTempDir dir;
    const std::string log = dir.file("output.txt"), broken = dir.file("broken.xml");
    // Removing "<max>18</max>" after the "BMI girls" name leaves that reference's age range
    // unbounded while its lines still end at 18. The check reports exactly that.
    writeWholeFile(broken, kbtool::replacedIn(kbtool::cleanFixture(), "BMI girls", "<max>18</max>", ""));
    EXPECT_EQ(runCommand({}, log), R_KnowledgeTool::kUsage);
    EXPECT_NE(readWholeFile(log).find("usage:"), std::string::npos);
    // A clean check of the bundled binary must exit with kOk and write nothing at all.
    EXPECT_EQ(runCommand({"check", kbtool::bundledBinary()}, log), R_KnowledgeTool::kOk);
    EXPECT_EQ(readWholeFile(log), "");
    EXPECT_EQ(runCommand({"check", broken}, log), R_KnowledgeTool::kFailed);
    EXPECT_EQ(readWholeFile(log),
              "reference \"BMI girls\": its age range is unbounded, but its lines cover only ages 0 to 18\n");
}
