// The headless user-interface host: boxes as UTF-8 lines on the error stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "r_stderruihost.h"
#include "r_testtemp.h"

// The host writes to the stream it is given, here a temporary file, so the test can read back what
// was written.
TEST(StderrUiHost, MessageBoxWritesALineAndAnswersTheDefault) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    R_StderrUiHost host(f);
    // The input text is not UTF-8; the line written is its UTF-8 form, shown as "title: text".
    auto answer = host.messageBox("Chyba s\xed\xe8t\xec", "Velbrana 2005", R_A_UiHost::Buttons::YesNo,
                                  R_A_UiHost::Icon::Question, R_A_UiHost::Answer::No);
    // Without asking anyone, the host returns the default answer passed in.
    EXPECT_EQ(answer, R_A_UiHost::Answer::No);
    EXPECT_EQ(readWholeStream(f), "Velbrana 2005: Chyba s\u00ed\u010dt\u011b\n");
    std::fclose(f);
}

TEST(StderrUiHost, LogBoxWritesTheTitleAndTheTextWithLineFeeds) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    R_StderrUiHost host(f);
    // Each CRLF in the log text becomes a plain line feed, and the title comes first on a line of
    // its own.
    host.showLogBox("P\xf8i spu\x9at\xecn\xed", "<error>a\r\n<warning>b\r\n");
    EXPECT_EQ(readWholeStream(f), "P\u0159i spu\u0161t\u011bn\u00ed\n<error>a\n<warning>b\n");
    std::fclose(f);
}
