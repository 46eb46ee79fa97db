// The shell's XML error reporter: reader errors become log lines and clear
// the ok flag until it is reset.
#include <gtest/gtest.h>

#include <string>

#include "pelam_errorreporter.h"
#include "r_xmlparser.h"
#include "r_xmlrecipient.h"

namespace {
// A recipient that ignores every element, so the parser's errors are all the test sees.
class NoEvents : public R_XMLRecipient {
public:
    const char* process(int, const std::string&, const R_XMLParameters&) override { return nullptr; }
};
}  // namespace

TEST(ErrorReporter, LogsEachErrorAndClearsTheFlagUntilReset) {
    Pelam_Log log;
    log.setLevel(3);
    Pelam_ErrorReporter reporter(log);
    EXPECT_TRUE(reporter.isOk());
    // The % in the message reaches the log as it stands.
    reporter.report("(12) 100% wrong");
    EXPECT_FALSE(reporter.isOk());
    EXPECT_EQ(log.getText(), "<error>XML Error ((12) 100% wrong).\r\n");
    reporter.reset();
    EXPECT_TRUE(reporter.isOk());
}

TEST(ErrorReporter, ReceivesTheErrorsOfTheXmlReader) {
    Pelam_Log log;
    log.setLevel(3);
    Pelam_ErrorReporter reporter(log);
    R_XMLParser parser(8192, &reporter);
    NoEvents recipient;
    EXPECT_TRUE(parser.parseString("<a><b>x</b></a>", recipient));
    EXPECT_TRUE(reporter.isOk());
    EXPECT_EQ(log.getText(), "");
    // The closing tag </a> does not match the open <b>, so the parse fails and the error goes to
    // the reporter.
    EXPECT_FALSE(parser.parseString("<a><b>x</a>", recipient));
    EXPECT_FALSE(reporter.isOk());
    std::string text = log.getText();
    // Only the frame of the line is checked; the text between comes from the parser.
    EXPECT_EQ(text.rfind("<error>XML Error (", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), ").\r\n") << text;
}
