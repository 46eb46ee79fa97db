// The headless user-interface host: boxes as UTF-8 lines on the error stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "r_stderruihost.h"
#include "r_testtemp.h"
#include "r_utf8.h"

TEST(Utf8, CzechLettersAndSymbolsOfTheCodePage) {
    EXPECT_EQ(cp1250ToUtf8("abc"), "abc");
    EXPECT_EQ(cp1250ToUtf8("\xc8\xe8\xd8\xf8\x8a\x9a\x8e\x9e"),
              "\u010c\u010d\u0158\u0159\u0160\u0161\u017d\u017e");
    EXPECT_EQ(cp1250ToUtf8("\xd9\xf9\xec\xe1"), "\u016e\u016f\u011b\u00e1");
    EXPECT_EQ(cp1250ToUtf8("\x80\x81"), "\u20ac\u0081");
    EXPECT_EQ(cp1250ToUtf8(std::string("\0x", 2)), std::string("\0x", 2));
}

TEST(StderrUiHost, MessageBoxWritesALineAndAnswersTheDefault) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    R_StderrUiHost host(f);
    auto answer = host.messageBox("Chyba s\xed\xe8t\xec", "Velbrana 2005", R_A_UiHost::Buttons::YesNo,
                                  R_A_UiHost::Icon::Question, R_A_UiHost::Answer::No);
    EXPECT_EQ(answer, R_A_UiHost::Answer::No);
    EXPECT_EQ(readWholeStream(f), "Velbrana 2005: Chyba s\u00ed\u010dt\u011b\n");
    std::fclose(f);
}

TEST(StderrUiHost, LogBoxWritesTheTitleAndTheTextWithLineFeeds) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    R_StderrUiHost host(f);
    host.showLogBox("P\xf8i spu\x9at\xecn\xed", "<error>a\r\n<warning>b\r\n");
    EXPECT_EQ(readWholeStream(f), "P\u0159i spu\u0161t\u011bn\u00ed\n<error>a\n<warning>b\n");
    std::fclose(f);
}
