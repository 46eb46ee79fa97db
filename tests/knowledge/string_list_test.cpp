// Splitting texts into words at the characters with codes 1 to 32.
#include <gtest/gtest.h>

#include "r_stringlist.h"

TEST(StringList, SplitsAtEveryRunOfWhiteSpace) {
    // Tab, the byte with code 1, CR, LF and space all lie in 1 to 32. A run of them splits only
    // once, and leading or trailing runs add no empty word.
    R_StringList words("  SD\tLAST_DEFINED[2] \x01\r\nX ");
    ASSERT_EQ(words.getCount(), 3);
    EXPECT_EQ(words.get(0), "SD");
    EXPECT_EQ(words.get(1), "LAST_DEFINED[2]");
    EXPECT_EQ(words.get(2), "X");
}

TEST(StringList, HasNoWordsForBlankOrEmptyText) {
    EXPECT_EQ(R_StringList("").getCount(), 0);
    EXPECT_EQ(R_StringList(" \t ").getCount(), 0);
}

TEST(StringList, KeepsBytesAboveAsciiInWords) {
    // The bytes 0xE1 and 0xE8 lie above 127, and are negative where char is signed, yet they stay
    // inside their words.
    R_StringList words("v\xe1ha \xe8s");
    ASSERT_EQ(words.getCount(), 2);
    EXPECT_EQ(words.get(1), "\xe8s");
}

TEST(StringListDeathTest, RejectsAnIndexOutsideTheWords) {
    R_StringList words("a b");
    // Index 2 is one past the last of the two words. The expected text is the condition of the
    // failed assertion.
    EXPECT_DEATH(words.get(2), "index >= 0 && index < actual_substrings");
}
