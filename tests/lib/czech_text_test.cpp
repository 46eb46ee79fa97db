// Czech text rules on Windows-1250 bytes: the case of every letter of the
// code page, the Czech order of names, and the nearest text of characters
// that the code page lacks, as browsers send them in numeric references.
#include <gtest/gtest.h>

#include <string>

#include "r_czechtext.h"
#include "r_xmlentities.h"

TEST(CzechText, EveryLetterOfTheCodePageHasItsOtherCase) {
    // Upper and lower case of the code page, byte for byte.
    const std::string upper = "ABCZ\x8A\x8C\x8D\x8E\x8F\xA3\xA5\xAA\xAF\xBC\xC0\xC1\xC8\xCC\xD8\xD9\xDE";
    const std::string lower = "abcz\x9A\x9C\x9D\x9E\x9F\xB3\xB9\xBA\xBF\xBE\xE0\xE1\xE8\xEC\xF8\xF9\xFE";
    ASSERT_EQ(upper.size(), lower.size());
    for (size_t i = 0; i < upper.size(); ++i) {
        SCOPED_TRACE(i);
        unsigned char u = static_cast<unsigned char>(upper[i]), l = static_cast<unsigned char>(lower[i]);
        EXPECT_EQ(r_czech::toLower(u), l);
        EXPECT_EQ(r_czech::toUpper(l), u);
        EXPECT_EQ(r_czech::toLower(l), l);
        EXPECT_EQ(r_czech::toUpper(u), u);
    }
    // No case: the multiplication and division signs, sharp s, digits, signs.
    for (int c : {0xD7, 0xF7, 0xDF, int('1'), int('@'), 0x84}) {
        EXPECT_EQ(r_czech::toLower(static_cast<unsigned char>(c)), c);
        EXPECT_EQ(r_czech::toUpper(static_cast<unsigned char>(c)), c);
    }
}

TEST(CzechText, FindIgnoresTheCaseOfEveryLetter) {
    const struct {
        const char* hay;
        const char* needle;
        size_t at;
    } cases[] = {
        {"\x8A\x8D" "astn\xE1", "\x9A\x9D" "ast", 0},  // Šťastná, šťast
        {"Ji\xF8\xED \xC8" "ern\xFD", "\xE8" "ERN", 5},  // Jiří Černý, čERN
        {"abc", "", 0},
        {"abc", "abcd", std::string::npos},
        {"\xE8", "c", std::string::npos},  // accents still count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle);
        EXPECT_EQ(r_czech::findNoCase(c.hay, c.needle), c.at);
        // A search that keeps its texts lower-cased finds the same.
        EXPECT_EQ(r_czech::lowerCase(c.hay).find(r_czech::lowerCase(c.needle)), c.at);
    }
    // Every byte against every byte: lower-casing both sides matches exactly
    // where the search without case matches.
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b) {
            std::string hay(1, static_cast<char>(a)), needle(1, static_cast<char>(b));
            ASSERT_EQ(r_czech::findNoCase(hay, needle), r_czech::lowerCase(hay).find(r_czech::lowerCase(needle)))
                << a << " " << b;
        }
}

TEST(CzechText, CompareSortsAsCzechDictionaries) {
    // Each name sorts strictly before the next one.
    const char* const order[] = {
        "",
        "1",
        "\xC1" "da",      // Áda: the accent sorts with its letter
        "Adam",
        "Anna Marie",
        "Annabela",
        "Cyril",
        "\xC8" "apek",     // Čapek: č after c
        "\xCF\xE1" "bel",  // Ďábel: ď sorts with d
        "Dana",
        "Dora",
        "Hrub\xFD",
        "Chalupa",         // ch after h
        "Ivan",
        "Rudolf",
        "\xD8" "eho\xF8",     // Řehoř after r
        "Sova",
        "\x8A" "ilhav\xFD",  // Šilhavý after s
        "Zuzana",
        "\x8E" "aneta",    // Žaneta after z
    };
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(std::string(order[i]) + " < " + order[i + 1]);
        EXPECT_LT(r_czech::compare(order[i], order[i + 1]), 0);
        EXPECT_GT(r_czech::compare(order[i + 1], order[i]), 0);
    }
}

TEST(CzechText, CompareIgnoresCaseAndPutsAnAccentAfterItsLetterWhenOtherwiseEqual) {
    EXPECT_EQ(r_czech::compare("\x8A\x8D" "astn\xE1", "\x9A\x9D" "ASTN\xC1"), 0);
    EXPECT_EQ(r_czech::compare("CHALUPA", "chalupa"), 0);
    EXPECT_LT(r_czech::compare("Dana", "Dan\xE1"), 0);       // Dana, Daná
    EXPECT_LT(r_czech::compare("Dan\xE1", "\xCF" "ana"), 0);  // Daná, Ďana: the first accent decides
    EXPECT_LT(r_czech::compare("\xCF" "ana", "Danb"), 0);     // letters before accents
    EXPECT_GT(r_czech::compare("Ch", "Ci"), 0);  // ch is one letter after h
    EXPECT_GT(r_czech::compare("Ch", "Hz"), 0);
    EXPECT_LT(r_czech::compare("Ch", "I"), 0);
}

TEST(CzechText, NearestTextOfCharactersOutsideTheCodePage) {
    const struct {
        unsigned long codePoint;
        const char* text;
    } cases[] = {
        {0x0159, "\xF8"},  // ř is in the code page
        {0x1EC5, "e"},     // ễ
        {0x1EAF, "\xE3"},  // ắ: ă is in the code page
        {0x00E0, "a"},     // à
        {0x00C6, "AE"},
        {0x0153, "oe"},
        {0x00F8, "o"},
        {0x2010, "-"},
        {0x0416, "?"},     // Cyrillic Ж
        {0x4E2D, "?"},
        {0x1F600, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(r_czech::nearestText(c.codePoint), c.text);
    }
}

TEST(CzechText, NumericReferencesBecomeTheirNearestText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Nguy&#7877;n", "Nguyen"},
        {"Nguy&#x1EC5;n", "Nguyen"},
        {"&#345;&#269;", "\xF8\xE8"},
        {"O'Neil & <Co>", "O'Neil & <Co>"},
        {"&amp; &#; &#0; &#x110000; &#12", "&amp; &#; &#0; &#x110000; &#12"},
        {"&#1046;x", "?x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(r_czech::decodeNumericReferences(c.in), c.out);
    }
}

TEST(CzechText, Utf8TextBecomesWindows1250) {
    struct Case {
        const char* id;
        std::string utf8;
        std::string cp1250;
    } cases[] = {
        {"czech path", "D\xC4\x9Bti/datab\xC3\xA1ze.dat", "D\xECti/datab\xE1ze.dat"},
        {"ascii", "/home/a b/c.dat", "/home/a b/c.dat"},
        {"outside the code page", "\xE1\xBB\x85 \xE2\x82\xAC \xE4\xB8\xAD", "e \x80 ?"},
        {"four bytes", "\xF0\x9F\x98\x80x", "?x"},
        // Bytes that are not UTF-8 (a stray continuation, an overlong form,
        // a cut sequence, a surrogate) stay as they are.
        {"not utf-8", "a\x80" "b\xC0\xAF" "c\xC4", "a\x80" "b\xC0\xAF" "c\xC4"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r_czech::fromUtf8(c.utf8), c.cp1250);
    }
}
