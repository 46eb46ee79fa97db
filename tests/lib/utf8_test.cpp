// UTF-8: one character decoded at a time, valid sequences of every length and
// the byte runs that are no UTF-8; Windows-1250 texts turned into UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "r_utf8.h"

TEST(Utf8, DecodesOneCharacterOrRefusesBytesThatAreNone) {
    struct Case {
        const char* id;
        std::string bytes;
        bool valid;
        unsigned long codePoint;  // when valid
        size_t length;            // when valid
    } cases[] = {
        {"ascii", "a", true, 'a', 1},
        {"two bytes", "\xC5\xA0x", true, 0x160, 2},        // Š
        {"three bytes", "\xE2\x82\xAC", true, 0x20AC, 3},  // €
        {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"stray continuation", "\x80", false, 0, 0},
        {"overlong slash", "\xC0\xAF", false, 0, 0},
        {"overlong three", "\xE0\x80\xAF", false, 0, 0},
        {"cut", "\xC5", false, 0, 0},
        {"cut by ascii", "\xE2\x82x", false, 0, 0},
        {"surrogate", "\xED\xA0\x80", false, 0, 0},
        {"beyond unicode", "\xF4\x90\x80\x80", false, 0, 0},
        {"latin-1 byte", "\xE1", false, 0, 0},
    };
    // next reads one character at pos and on success moves pos past it; on any refusal pos must
    // stay at 0, and cp is then not checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        size_t pos = 0;
        unsigned long cp = 0;
        EXPECT_EQ(r_utf8::next(c.bytes, pos, cp), c.valid);
        // The two-byte case has an x after it; pos ending at 2 shows next stops after one
        // character.
        EXPECT_EQ(pos, c.valid ? c.length : 0u);
        if (c.valid) {
            EXPECT_EQ(cp, c.codePoint);
        }
    }
    // With pos already at the end of the one-byte text there is nothing to read, so next refuses.
    size_t end = 1;
    unsigned long cp = 0;
    EXPECT_FALSE(r_utf8::next("a", end, cp));
}

TEST(Utf8, CzechLettersAndSymbolsOfTheCodePage) {
    EXPECT_EQ(cp1250ToUtf8("abc"), "abc");
    EXPECT_EQ(cp1250ToUtf8("\xc8\xe8\xd8\xf8\x8a\x9a\x8e\x9e"),
              "\u010c\u010d\u0158\u0159\u0160\u0161\u017d\u017e");
    EXPECT_EQ(cp1250ToUtf8("\xd9\xf9\xec\xe1"), "\u016e\u016f\u011b\u00e1");
    // 0x81 comes out as U+0081, the code point equal to its byte value.
    EXPECT_EQ(cp1250ToUtf8("\x80\x81"), "\u20ac\u0081");
    // The embedded zero byte survives with the x after it, so the conversion covers the whole
    // std::string, not just the text up to the first zero.
    EXPECT_EQ(cp1250ToUtf8(std::string("\0x", 2)), std::string("\0x", 2));
}
