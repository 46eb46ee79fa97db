// Czech text rules on Windows-1250 bytes (see r_czechtext.h). The tables are
// built once from the lists below; the transliteration table was made from the
// Unicode decompositions of the Latin letters (each accent the code page lacks
// dropped, last first) and a few letters spelled out by hand.
#include "r_czechtext.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "r_utf8.h"
#include "r_xmlentities.h"

namespace r_czech {

namespace {

// Upper-case letters above 0x7F and their lower-case forms.
const unsigned char kCasePairs[][2] = {
    {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
    {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE},
};

// Two 256-entry maps from a byte to its lower-case and upper-case byte; a byte with no partner
// maps to itself in both.
struct CaseTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
    CaseTables() {
        // Identity first, so digits, punctuation and every byte not paired below pass through
        // toLower and toUpper unchanged.
        for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<unsigned char>(i);
        // Each pair sets both directions at once, so lower[u] == l and upper[l] == u hold
        // together.
        auto pair = [this](int u, int l) {
            lower[u] = static_cast<unsigned char>(l);
            upper[l] = static_cast<unsigned char>(u);
        };
        // ASCII letters pair at a distance of 32, e.g. 'A' (0x41) with 'a' (0x61).
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        // None of these bytes lies in the ASCII or 0xC0..0xFE ranges, so the three loops never
        // overwrite one another.
        for (const auto& p : kCasePairs) pair(p[0], p[1]);
        // Pairs 0xC0..0xDE with 0xE0..0xFE, e.g. 0xC1 with 0xE1; 0xDF and 0xF7 are never paired
        // and map to themselves.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);  // 0xD7 is the multiplication sign
    }
};

// Built on the first call and shared by every later one; every case function below reads this one
// instance.
const CaseTables& cases() {
    static const CaseTables tables;
    return tables;
}

// The letters of the Czech alphabet in order (lower case); "ch" follows h.
// Each accented letter that is no letter of its own follows its base letter,
// in the order of its secondary weight.
struct Letter {
    // 0 marks the place of the two-byte letter "ch", which has no byte of its own.
    unsigned char base;
    // NUL-terminated, so no variant can be byte 0; an empty list means nothing sorts with the
    // letter as an accented form.
    const char* variants;  // lower-case bytes, secondary weights 1, 2, ...
};
// Entry order is sort order: each entry takes the next primary weight, so inserting or moving one
// shifts every later weight. An entry with its own byte and no variants is a separate letter.
const Letter kAlphabet[] = {
    {'a', "\xE1\xE4\xE2\xE3\xB9"}, {'b', ""}, {'c', "\xE6\xE7"}, {0xE8, ""}, {'d', "\xEF\xF0"},
    {'e', "\xE9\xEC\xEB\xEA"}, {'f', ""}, {'g', ""}, {'h', ""}, {0, ""} /* ch */, {'i', "\xED\xEE"},
    {'j', ""}, {'k', ""}, {'l', "\xE5\xBE\xB3"}, {'m', ""}, {'n', "\xF2\xF1"}, {'o', "\xF3\xF4\xF6\xF5"},
    {'p', ""}, {'q', ""}, {'r', "\xE0"}, {0xF8, ""}, {'s', "\x9C\xBA\xDF"}, {0x9A, ""}, {'t', "\x9D\xFE"},
    {'u', "\xFA\xF9\xFC\xFB"}, {'v', ""}, {'w', ""}, {'x', ""}, {'y', "\xFD"}, {'z', "\x9F\xBF"}, {0x9E, ""},
};

// Primary weights: a byte that is no letter weighs its value; letters weigh
// from kLetterBase up, in alphabet order.
constexpr uint16_t kLetterBase = 256;

// primary gives a lower-case byte's sort weight, secondary its accent rank; secondary stays 0 for
// base letters and non-letters, so a base letter sorts before its variants.
struct OrderTables {
    std::array<uint16_t, 256> primary{};
    std::array<uint8_t, 256> secondary{};
    // With the list as given, a weighs 256, h 264, ch 265 and i 266.
    uint16_t ch = 0;
    OrderTables() {
        for (int i = 0; i < 256; ++i) primary[i] = static_cast<uint16_t>(i);
        uint16_t weight = kLetterBase;
        // Bytes not named in kAlphabet keep their own value (below 256) as primary, which is what
        // sorts non-letters before every letter.
        for (const Letter& l : kAlphabet) {
            if (l.base == 0) {
                ch = weight++;
                continue;
            }
            // Only lower-case bytes get letter weights; upper-case bytes keep their byte value, so
            // every lookup must lower-case first, as nextUnit does.
            primary[l.base] = weight;
            uint8_t second = 1;
            // Each variant shares its base letter's primary and takes secondary 1, 2, ... in list
            // order: the two variants of 'c' both weigh 258, with secondaries 1 and 2.
            for (const char* v = l.variants; *v; ++v) {
                primary[static_cast<unsigned char>(*v)] = weight;
                secondary[static_cast<unsigned char>(*v)] = second++;
            }
            ++weight;
        }
    }
};

// Built on the first call and shared afterwards, like cases().
const OrderTables& order() {
    static const OrderTables tables;
    return tables;
}

// The weights of the collation unit at i (one letter, or "ch"); advances i.
void nextUnit(std::string_view s, size_t& i, uint16_t& primary, uint8_t& secondary) {
    // Precondition i < s.size(), which compare's loop ensures.
    const OrderTables& t = order();
    // Lower-casing here is what makes compare ignore case.
    unsigned char c = toLower(static_cast<unsigned char>(s[i]));
    // "ch" in any case mix ("Ch", "CH", "cH") is one unit; a 'c' at the end of s or before another
    // letter is plain c.
    if (c == 'c' && i + 1 < s.size() && toLower(static_cast<unsigned char>(s[i + 1])) == 'h') {
        primary = t.ch;
        secondary = 0;
        // Two bytes are consumed, so the two texts in compare can advance by different byte counts
        // in the same step.
        i += 2;
        return;
    }
    // E.g. 'B' lowers to 'b', giving primary 257 and secondary 0.
    primary = t.primary[c];
    secondary = t.secondary[c];
    ++i;
}

// Maps a code point to replacement text; codePoint is 16 bits wide, so a code point above 0xFFFF
// never matches an entry.
struct Transliteration {
    uint16_t codePoint;
    const char* text;
};
// clang-format off
const Transliteration kNearest[] = {
    {0x00AA, "a"}, {0x00B2, "2"}, {0x00B3, "3"}, {0x00B9, "1"}, {0x00BA, "o"}, {0x00C0, "A"}, {0x00C3, "A"},
    {0x00C5, "A"}, {0x00C6, "AE"}, {0x00C8, "E"}, {0x00CA, "E"}, {0x00CC, "I"}, {0x00CF, "I"}, {0x00D0, "D"},
    {0x00D1, "N"}, {0x00D2, "O"}, {0x00D5, "O"}, {0x00D8, "O"}, {0x00D9, "U"}, {0x00DB, "U"}, {0x00DE, "Th"},
    {0x00E0, "a"}, {0x00E3, "a"}, {0x00E5, "a"}, {0x00E6, "ae"}, {0x00E8, "e"}, {0x00EA, "e"}, {0x00EC, "i"},
    {0x00EF, "i"}, {0x00F0, "d"}, {0x00F1, "n"}, {0x00F2, "o"}, {0x00F5, "o"}, {0x00F8, "o"}, {0x00F9, "u"},
    {0x00FB, "u"}, {0x00FE, "th"}, {0x00FF, "y"}, {0x0100, "A"}, {0x0101, "a"}, {0x0108, "C"}, {0x0109, "c"},
    {0x010A, "C"}, {0x010B, "c"}, {0x0112, "E"}, {0x0113, "e"}, {0x0114, "E"}, {0x0115, "e"}, {0x0116, "E"},
    {0x0117, "e"}, {0x011C, "G"}, {0x011D, "g"}, {0x011E, "G"}, {0x011F, "g"}, {0x0120, "G"}, {0x0121, "g"},
    {0x0122, "G"}, {0x0123, "g"}, {0x0124, "H"}, {0x0125, "h"}, {0x0126, "H"}, {0x0127, "h"}, {0x0128, "I"},
    {0x0129, "i"}, {0x012A, "I"}, {0x012B, "i"}, {0x012C, "I"}, {0x012D, "i"}, {0x012E, "I"}, {0x012F, "i"},
    {0x0130, "I"}, {0x0131, "i"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0134, "J"}, {0x0135, "j"}, {0x0136, "K"},
    {0x0137, "k"}, {0x0138, "k"}, {0x013B, "L"}, {0x013C, "l"}, {0x013F, "L\xB7"}, {0x0140, "l\xB7"},
    {0x0145, "N"}, {0x0146, "n"}, {0x014A, "N"}, {0x014B, "n"}, {0x014C, "O"}, {0x014D, "o"}, {0x014E, "O"},
    {0x014F, "o"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0156, "R"}, {0x0157, "r"}, {0x015C, "S"}, {0x015D, "s"},
    {0x0166, "T"}, {0x0167, "t"}, {0x0168, "U"}, {0x0169, "u"}, {0x016A, "U"}, {0x016B, "u"}, {0x016C, "U"},
    {0x016D, "u"}, {0x0172, "U"}, {0x0173, "u"}, {0x0174, "W"}, {0x0175, "w"}, {0x0176, "Y"}, {0x0177, "y"},
    {0x0178, "Y"}, {0x017F, "s"}, {0x0180, "b"}, {0x0189, "D"}, {0x0192, "f"}, {0x0197, "I"}, {0x01A0, "O"},
    {0x01A1, "o"}, {0x01AF, "U"}, {0x01B0, "u"}, {0x01B5, "Z"}, {0x01B6, "z"}, {0x01C4, "D\x8E"},
    {0x01C5, "D\x9E"}, {0x01C6, "d\x9E"}, {0x01C7, "LJ"}, {0x01C8, "Lj"}, {0x01C9, "lj"}, {0x01CA, "NJ"},
    {0x01CB, "Nj"}, {0x01CC, "nj"}, {0x01CD, "A"}, {0x01CE, "a"}, {0x01CF, "I"}, {0x01D0, "i"}, {0x01D1, "O"},
    {0x01D2, "o"}, {0x01D3, "U"}, {0x01D4, "u"}, {0x01D5, "\xDC"}, {0x01D6, "\xFC"}, {0x01D7, "\xDC"},
    {0x01D8, "\xFC"}, {0x01D9, "\xDC"}, {0x01DA, "\xFC"}, {0x01DB, "\xDC"}, {0x01DC, "\xFC"}, {0x01DE, "\xC4"},
    {0x01DF, "\xE4"}, {0x01E0, "A"}, {0x01E1, "a"}, {0x01E4, "G"}, {0x01E5, "g"}, {0x01E6, "G"}, {0x01E7, "g"},
    {0x01E8, "K"}, {0x01E9, "k"}, {0x01EA, "O"}, {0x01EB, "o"}, {0x01EC, "O"}, {0x01ED, "o"}, {0x01F0, "j"},
    {0x01F1, "DZ"}, {0x01F2, "Dz"}, {0x01F3, "dz"}, {0x01F4, "G"}, {0x01F5, "g"}, {0x01F8, "N"}, {0x01F9, "n"},
    {0x01FA, "A"}, {0x01FB, "a"}, {0x0200, "A"}, {0x0201, "a"}, {0x0202, "A"}, {0x0203, "a"}, {0x0204, "E"},
    {0x0205, "e"}, {0x0206, "E"}, {0x0207, "e"}, {0x0208, "I"}, {0x0209, "i"}, {0x020A, "I"}, {0x020B, "i"},
    {0x020C, "O"}, {0x020D, "o"}, {0x020E, "O"}, {0x020F, "o"}, {0x0210, "R"}, {0x0211, "r"}, {0x0212, "R"},
    {0x0213, "r"}, {0x0214, "U"}, {0x0215, "u"}, {0x0216, "U"}, {0x0217, "u"}, {0x0218, "S"}, {0x0219, "s"},
    {0x021A, "T"}, {0x021B, "t"}, {0x021E, "H"}, {0x021F, "h"}, {0x0226, "A"}, {0x0227, "a"}, {0x0228, "E"},
    {0x0229, "e"}, {0x022A, "\xD6"}, {0x022B, "\xF6"}, {0x022C, "O"}, {0x022D, "o"}, {0x022E, "O"},
    {0x022F, "o"}, {0x0230, "O"}, {0x0231, "o"}, {0x0232, "Y"}, {0x0233, "y"}, {0x023A, "A"}, {0x023B, "C"},
    {0x023C, "c"}, {0x023E, "T"}, {0x0243, "B"}, {0x0246, "E"}, {0x0247, "e"}, {0x024C, "R"}, {0x024D, "r"},
    {0x024E, "Y"}, {0x024F, "y"}, {0x1E00, "A"}, {0x1E01, "a"}, {0x1E02, "B"}, {0x1E03, "b"}, {0x1E04, "B"},
    {0x1E05, "b"}, {0x1E06, "B"}, {0x1E07, "b"}, {0x1E08, "\xC7"}, {0x1E09, "\xE7"}, {0x1E0A, "D"},
    {0x1E0B, "d"}, {0x1E0C, "D"}, {0x1E0D, "d"}, {0x1E0E, "D"}, {0x1E0F, "d"}, {0x1E10, "D"}, {0x1E11, "d"},
    {0x1E12, "D"}, {0x1E13, "d"}, {0x1E14, "E"}, {0x1E15, "e"}, {0x1E16, "E"}, {0x1E17, "e"}, {0x1E18, "E"},
    {0x1E19, "e"}, {0x1E1A, "E"}, {0x1E1B, "e"}, {0x1E1C, "E"}, {0x1E1D, "e"}, {0x1E1E, "F"}, {0x1E1F, "f"},
    {0x1E20, "G"}, {0x1E21, "g"}, {0x1E22, "H"}, {0x1E23, "h"}, {0x1E24, "H"}, {0x1E25, "h"}, {0x1E26, "H"},
    {0x1E27, "h"}, {0x1E28, "H"}, {0x1E29, "h"}, {0x1E2A, "H"}, {0x1E2B, "h"}, {0x1E2C, "I"}, {0x1E2D, "i"},
    {0x1E2E, "I"}, {0x1E2F, "i"}, {0x1E30, "K"}, {0x1E31, "k"}, {0x1E32, "K"}, {0x1E33, "k"}, {0x1E34, "K"},
    {0x1E35, "k"}, {0x1E36, "L"}, {0x1E37, "l"}, {0x1E38, "L"}, {0x1E39, "l"}, {0x1E3A, "L"}, {0x1E3B, "l"},
    {0x1E3C, "L"}, {0x1E3D, "l"}, {0x1E3E, "M"}, {0x1E3F, "m"}, {0x1E40, "M"}, {0x1E41, "m"}, {0x1E42, "M"},
    {0x1E43, "m"}, {0x1E44, "N"}, {0x1E45, "n"}, {0x1E46, "N"}, {0x1E47, "n"}, {0x1E48, "N"}, {0x1E49, "n"},
    {0x1E4A, "N"}, {0x1E4B, "n"}, {0x1E4C, "O"}, {0x1E4D, "o"}, {0x1E4E, "O"}, {0x1E4F, "o"}, {0x1E50, "O"},
    {0x1E51, "o"}, {0x1E52, "O"}, {0x1E53, "o"}, {0x1E54, "P"}, {0x1E55, "p"}, {0x1E56, "P"}, {0x1E57, "p"},
    {0x1E58, "R"}, {0x1E59, "r"}, {0x1E5A, "R"}, {0x1E5B, "r"}, {0x1E5C, "R"}, {0x1E5D, "r"}, {0x1E5E, "R"},
    {0x1E5F, "r"}, {0x1E60, "S"}, {0x1E61, "s"}, {0x1E62, "S"}, {0x1E63, "s"}, {0x1E64, "\x8C"},
    {0x1E65, "\x9C"}, {0x1E66, "\x8A"}, {0x1E67, "\x9A"}, {0x1E68, "S"}, {0x1E69, "s"}, {0x1E6A, "T"},
    {0x1E6B, "t"}, {0x1E6C, "T"}, {0x1E6D, "t"}, {0x1E6E, "T"}, {0x1E6F, "t"}, {0x1E70, "T"}, {0x1E71, "t"},
    {0x1E72, "U"}, {0x1E73, "u"}, {0x1E74, "U"}, {0x1E75, "u"}, {0x1E76, "U"}, {0x1E77, "u"}, {0x1E78, "U"},
    {0x1E79, "u"}, {0x1E7A, "U"}, {0x1E7B, "u"}, {0x1E7C, "V"}, {0x1E7D, "v"}, {0x1E7E, "V"}, {0x1E7F, "v"},
    {0x1E80, "W"}, {0x1E81, "w"}, {0x1E82, "W"}, {0x1E83, "w"}, {0x1E84, "W"}, {0x1E85, "w"}, {0x1E86, "W"},
    {0x1E87, "w"}, {0x1E88, "W"}, {0x1E89, "w"}, {0x1E8A, "X"}, {0x1E8B, "x"}, {0x1E8C, "X"}, {0x1E8D, "x"},
    {0x1E8E, "Y"}, {0x1E8F, "y"}, {0x1E90, "Z"}, {0x1E91, "z"}, {0x1E92, "Z"}, {0x1E93, "z"}, {0x1E94, "Z"},
    {0x1E95, "z"}, {0x1E96, "h"}, {0x1E97, "t"}, {0x1E98, "w"}, {0x1E99, "y"}, {0x1E9B, "s"}, {0x1EA0, "A"},
    {0x1EA1, "a"}, {0x1EA2, "A"}, {0x1EA3, "a"}, {0x1EA4, "\xC2"}, {0x1EA5, "\xE2"}, {0x1EA6, "\xC2"},
    {0x1EA7, "\xE2"}, {0x1EA8, "\xC2"}, {0x1EA9, "\xE2"}, {0x1EAA, "\xC2"}, {0x1EAB, "\xE2"}, {0x1EAC, "A"},
    {0x1EAD, "a"}, {0x1EAE, "\xC3"}, {0x1EAF, "\xE3"}, {0x1EB0, "\xC3"}, {0x1EB1, "\xE3"}, {0x1EB2, "\xC3"},
    {0x1EB3, "\xE3"}, {0x1EB4, "\xC3"}, {0x1EB5, "\xE3"}, {0x1EB6, "A"}, {0x1EB7, "a"}, {0x1EB8, "E"},
    {0x1EB9, "e"}, {0x1EBA, "E"}, {0x1EBB, "e"}, {0x1EBC, "E"}, {0x1EBD, "e"}, {0x1EBE, "E"}, {0x1EBF, "e"},
    {0x1EC0, "E"}, {0x1EC1, "e"}, {0x1EC2, "E"}, {0x1EC3, "e"}, {0x1EC4, "E"}, {0x1EC5, "e"}, {0x1EC6, "E"},
    {0x1EC7, "e"}, {0x1EC8, "I"}, {0x1EC9, "i"}, {0x1ECA, "I"}, {0x1ECB, "i"}, {0x1ECC, "O"}, {0x1ECD, "o"},
    {0x1ECE, "O"}, {0x1ECF, "o"}, {0x1ED0, "\xD4"}, {0x1ED1, "\xF4"}, {0x1ED2, "\xD4"}, {0x1ED3, "\xF4"},
    {0x1ED4, "\xD4"}, {0x1ED5, "\xF4"}, {0x1ED6, "\xD4"}, {0x1ED7, "\xF4"}, {0x1ED8, "O"}, {0x1ED9, "o"},
    {0x1EDA, "O"}, {0x1EDB, "o"}, {0x1EDC, "O"}, {0x1EDD, "o"}, {0x1EDE, "O"}, {0x1EDF, "o"}, {0x1EE0, "O"},
    {0x1EE1, "o"}, {0x1EE2, "O"}, {0x1EE3, "o"}, {0x1EE4, "U"}, {0x1EE5, "u"}, {0x1EE6, "U"}, {0x1EE7, "u"},
    {0x1EE8, "U"}, {0x1EE9, "u"}, {0x1EEA, "U"}, {0x1EEB, "u"}, {0x1EEC, "U"}, {0x1EED, "u"}, {0x1EEE, "U"},
    {0x1EEF, "u"}, {0x1EF0, "U"}, {0x1EF1, "u"}, {0x1EF2, "Y"}, {0x1EF3, "y"}, {0x1EF4, "Y"}, {0x1EF5, "y"},
    {0x1EF6, "Y"}, {0x1EF7, "y"}, {0x1EF8, "Y"}, {0x1EF9, "y"}, {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"},
    {0x2015, "-"}, {0x201B, "\x27"}, {0x201F, "\x22"}, {0x2024, "."}, {0x2025, ".."}, {0x2032, "\x27"},
    {0x2033, "\x22"}, {0x203C, "!!"},
};
// clang-format on

}  // namespace

unsigned char toLower(unsigned char c) { return cases().lower[c]; }
unsigned char toUpper(unsigned char c) { return cases().upper[c]; }

// Tries every start position, folding both sides through the same lower table that lowerCase uses.
size_t findNoCase(std::string_view hay, std::string_view needle) {
    // An empty needle matches at 0, even in an empty hay.
    if (needle.empty()) return 0;
    if (needle.size() > hay.size()) return std::string_view::npos;
    const CaseTables& t = cases();
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        // Stops at the first pair of bytes whose lower-case forms differ; k reaching needle.size()
        // means every byte matched.
        while (k < needle.size() && t.lower[static_cast<unsigned char>(hay[i + k])] ==
                                        t.lower[static_cast<unsigned char>(needle[k])])
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// Same length as text, since each byte maps to exactly one byte.
std::string lowerCase(std::string_view text) {
    const CaseTables& t = cases();
    std::string lower(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        lower[i] = static_cast<char>(t.lower[static_cast<unsigned char>(text[i])]);
    return lower;
}

// Walks both texts unit by unit; a primary difference decides at once, while accents only break a
// tie at the end.
int compare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int secondaryOrder = 0;  // the first difference of accents, if any
    while (i < a.size() && j < b.size()) {
        uint16_t pa, pb;
        uint8_t sa, sb;
        nextUnit(a, i, pa, sa);
        nextUnit(b, j, pb, sb);
        if (pa != pb) return pa < pb ? -1 : 1;
        // Only the first accent difference counts: "ra" against "r\xE1" has equal primaries and
        // secondaries 0 and 1, so it gives -1 unless a later unit differs in primary.
        if (secondaryOrder == 0 && sa != sb) secondaryOrder = sa < sb ? -1 : 1;
    }
    // When one text runs out first, the longer one sorts after it whatever the accents: "r\xE1"
    // sorts before "rab".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal primaries and equal unit counts leave the accent order; texts that differ only in case
    // give 0.
    return secondaryOrder;
}

// Tries the code page's own byte, then the sorted table, then "?".
std::string nearestText(unsigned long codePoint) {
    // Handled first because a 0 byte from unicodeToCP1250 is taken below as "no byte".
    if (codePoint == 0) return "?";
    if (unsigned char b = r_xml::unicodeToCP1250(codePoint)) return std::string(1, static_cast<char>(b));
    // Binary search: kNearest must stay sorted by codePoint in ascending order, or entries placed
    // out of order are missed.
    auto it = std::lower_bound(std::begin(kNearest), std::end(kNearest), codePoint,
                               [](const Transliteration& t, unsigned long cp) { return t.codePoint < cp; });
    // lower_bound gives the first entry not below codePoint; only an exact match counts.
    if (it != std::end(kNearest) && it->codePoint == codePoint) return it->text;
    return "?";
}

long numericReferenceAt(std::string_view text, size_t at, size_t& length) {
    // The && order reads text[at + 1] only when it exists.
    if (at + 1 >= text.size() || text[at] != '&' || text[at + 1] != '#') return -1;
    size_t semi = text.find(';', at + 2);
    // A missing ';', or one more than 12 bytes after '&', gives -1, so at most 10 bytes lie
    // between "&#" and ';'.
    if (semi == std::string_view::npos || semi - at > 12) return -1;
    long cp = r_xml::referencedCodePoint(text.substr(at + 2, semi - at - 2));
    // A result of 0 or below is refused, which turns &#0; into -1 too.
    if (cp <= 0) return -1;
    // length spans '&' through ';': "&#65;" at 0 has semi 4 and length 5. On -1, length is left
    // untouched.
    length = semi + 1 - at;
    return cp;
}

// 0 is excluded for the same reason as in nearestText: a 0 byte means no byte.
bool inCodePage(unsigned long codePoint) { return codePoint != 0 && r_xml::unicodeToCP1250(codePoint) != 0; }

// Each reference, at least four bytes, becomes at most two, so the output never outgrows the
// reserved input size.
std::string decodeNumericReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t length = 0;
        // length is only meaningful when cp > 0.
        long cp = numericReferenceAt(text, i, length);
        if (cp > 0) {
            out += nearestText(static_cast<unsigned long>(cp));
            i += length;
            continue;
        }
        // Anything that is no valid reference, such as a lone '&' or "&#;", is copied as it
        // stands, and scanning resumes at the next byte.
        out += text[i++];
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned long cp;
        // Nothing else here advances i on success, so next must step past the character; on
        // failure one byte is copied and skipped, so the loop always progresses.
        if (r_utf8::next(utf8, i, cp))
            out += nearestText(cp);
        else
            out += utf8[i++];  // not UTF-8: the byte as it stands
    }
    return out;
}

}  // namespace r_czech
