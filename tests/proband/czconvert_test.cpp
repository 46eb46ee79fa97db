// Code-page conversion of Czech and Slovak letters: every letter through all
// twelve directions against Python's codecs (Windows-1250, ISO 8859-2, CP852)
// and a Kamenický table written out here, and the fit score that tells the
// DOS code pages apart.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "r_a_czconvert.h"
#include "r_string.h"

namespace {

// The letters of the converter's table, in its order (UTF-8, two bytes each).
const std::string kLettersUtf8 =
    "áäčďěëéíĺľňóôöŕřšťúůüýžÁÄČĎĚËÉÍĹĽŇÓÔÖŔŘŠŤÚŮÜÝŽ";

// Kamenický, bytes 0x80 to 0xAB.
const std::string kKamenickyUtf8 = "ČüéďäĎŤčěĚĹÍľĺÄÁÉžŽôöÓůÚýÖÜŠĽÝŘťáíóúňŇŮÔšřŕŔ";

std::vector<std::string> splitLetters(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < utf8.size(); i += 2) out.push_back(utf8.substr(i, 2));
    return out;
}

// Byte of each letter in each code page: three from Python's codecs, the
// fourth from the Kamenický table above. Letters a code page lacks are
// absent from its map.
using Oracle = std::array<std::map<std::string, unsigned char>, R_A_CZConvert::_enc_Count>;

Oracle buildOracle() {
    Oracle oracle;
    std::string command =
        "python3 -c \"import sys\n"
        "for ch in sys.argv[1]:\n"
        "    row = []\n"
        "    for codec in ('cp1250', 'iso8859_2', 'cp852'):\n"
        "        try: row.append(str(ch.encode(codec)[0]))\n"
        "        except UnicodeEncodeError: row.append('-')\n"
        "    print(' '.join(row))\" '" + kLettersUtf8 + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) {
        EXPECT_EQ(::pclose(pipe), 0) << "python3 with its codecs is needed";
    }
    std::istringstream lines(output);
    for (const std::string& letter : splitLetters(kLettersUtf8)) {
        for (int e = 0; e < 3; ++e) {
            std::string field;
            lines >> field;
            if (field != "-" && !field.empty()) oracle[e][letter] = static_cast<unsigned char>(std::stoi(field));
        }
    }
    std::vector<std::string> kam = splitLetters(kKamenickyUtf8);
    EXPECT_EQ(kam.size(), 0xACu - 0x80u);
    for (size_t i = 0; i < kam.size(); ++i) oracle[3][kam[i]] = static_cast<unsigned char>(0x80 + i);
    return oracle;
}

const Oracle& oracle() {
    static const Oracle o = buildOracle();
    return o;
}

const char* const kEncodingNames[] = {"cp1250", "iso8859-2", "cp852", "kamenicky"};

// The text in code page e, from the oracle; ASCII stays.
std::string encode(const std::string& utf8, int e) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 128) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::string letter = utf8.substr(i, 2);
        auto it = oracle()[e].find(letter);
        EXPECT_NE(it, oracle()[e].end()) << letter << " in " << kEncodingNames[e];
        out += static_cast<char>(it == oracle()[e].end() ? '?' : it->second);
        i += 2;
    }
    return out;
}

}  // namespace

// Runs each letter through every ordered pair of distinct code pages, 4 × 3 = 12 pairs. For each
// pair it feeds in the oracle's byte in the source page and expects the oracle's byte in the
// target page.
TEST(CZConvert, EveryLetterConvertsInAllTwelveDirections) {
    for (const std::string& letter : splitLetters(kLettersUtf8)) {
        // ë and Ë keep one byte in every column of the table, so a direction would map them to
        // themselves rather than to the codec's byte. The next two tests check them instead.
        if (letter == "ë" || letter == "Ë") continue;  // never converted, see below
        for (int s = 0; s < R_A_CZConvert::_enc_Count; ++s) {
            for (int t = 0; t < R_A_CZConvert::_enc_Count; ++t) {
                if (s == t) continue;
                SCOPED_TRACE(letter + " " + kEncodingNames[s] + " -> " + kEncodingNames[t]);
                // ASSERT stops the whole test at the first letter that a page lacks in the oracle,
                // so a gap in the oracle is not misreported as a conversion fault.
                ASSERT_EQ(oracle()[s].count(letter), 1u);
                ASSERT_EQ(oracle()[t].count(letter), 1u);
                R_A_CZConvert conv(s, t);
                EXPECT_EQ(conv.convert(oracle()[s].at(letter)), oracle()[t].at(letter));
            }
        }
    }
}

TEST(CZConvert, LetterTableMatchesTheCodePages) {
    std::vector<std::string> letters = splitLetters(kLettersUtf8);
    // The converter's table must have exactly one row per two-byte letter of kLettersUtf8, in the
    // same order, or the rows below pair up with the wrong letters.
    ASSERT_EQ(letters.size(), static_cast<size_t>(R_A_CZConvert::kLetterCount));
    for (size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(letters[i]);
        const auto& row = R_A_CZConvert::letters()[i];
        if (letters[i] == "ë" || letters[i] == "Ë") {
            // All four columns must hold the same byte, and that byte must be the Windows-1250
            // one. Converting ë or Ë between any two pages then returns the byte unchanged.
            EXPECT_EQ(row, (std::array<unsigned char, 4>{row[0], row[0], row[0], row[0]}));
            EXPECT_EQ(row[0], oracle()[0].at(letters[i]));
            continue;
        }
        for (int e = 0; e < R_A_CZConvert::_enc_Count; ++e) EXPECT_EQ(row[e], oracle()[e].at(letters[i])) << e;
    }
}

TEST(CZConvert, OtherBytesAndTheLetterEStayAsTheyAre) {
    for (int s = 0; s < R_A_CZConvert::_enc_Count; ++s) {
        for (int t = 0; t < R_A_CZConvert::_enc_Count; ++t) {
            R_A_CZConvert conv(s, t);
            EXPECT_EQ(conv.convert(235), 235) << s << t;  // ë
            EXPECT_EQ(conv.convert(203), 203) << s << t;  // Ë
            // Bytes below 128 stay as they are for every pair, including pairs where the source
            // equals the target.
            for (int c = 0; c < 128; ++c) EXPECT_EQ(conv.convert(static_cast<unsigned char>(c)), c);
        }
    }
    // Same source and target: every byte stays.
    R_A_CZConvert same(2, 2);
    // With source equal to target, even bytes that are letters in the table come back unchanged.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(same.convert(static_cast<unsigned char>(c)), c);
}

TEST(CZConvert, TextRoundTripsThroughCp852) {
    // Code page 0 in encode is Windows-1250. The sentence's ASCII spaces pass through while its
    // letters come from the oracle.
    const std::string original = encode("Žluťoučký kůň úpěl ďábelské ódy", 0);
    R_String text(original);
    // This constructor takes code-page names and converts the R_String in place.
    R_A_CZConvert("cp1250", "cp852").convert(text);
    EXPECT_EQ(text.str(), encode("Žluťoučký kůň úpěl ďábelské ódy", 2));
    std::string raw = text.str();
    // "dos" and "Windows" name pages 2 and 0, so this is the reverse direction. Getting the
    // original bytes back shows the two directions undo each other on these letters.
    R_A_CZConvert("dos", "Windows").convert(raw.data());
    EXPECT_EQ(raw, original);
    // A null pointer must be accepted and leave nothing to do.
    R_A_CZConvert(0, 2).convert(static_cast<char*>(nullptr));  // nothing to convert
}

TEST(CZConvert, EncodingNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"Windows", 0}, {"CP1250", 0},   {"cp 1250", 0},    {"cp-1250", 0},  {"1250", 0},    {"windows-1250", 0},
        {"WIN", 0},     {"iso", 1},      {"Linux", 1},      {"ISO8859-2", 1}, {"iso 8859-2", 1}, {"iso-8859-2", 1},
        {"8859-2", 1},  {"DOS", 2},      {"msdos", 2},      {"cp 852", 2},   {"cp-852", 2},  {"Cp852", 2},
        {"852", 2},     {"kam", 3},      {"KAMENICKY", 3},  {"latin2", 0},   {"", 0},        {"cp85", 0},
    };
    // Names that match none of the patterns ("latin2", an empty name, the truncated "cp85") all
    // fall back to code 0, Windows-1250.
    for (const Case& c : cases) EXPECT_EQ(R_A_CZConvert::encodingCode(c.name), c.code) << c.name;
    // An unknown name is Windows-1250, so this converter changes nothing.
    R_A_CZConvert conv("utf-8", "cp1250");
    // "utf-8" becomes code 0 like the target, so every one of the 256 bytes maps to itself.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(conv.convert(static_cast<unsigned char>(c)), c);
}

TEST(CZConvert, ScoreCountsLettersOfTheSourceAgainstForeignOnes) {
    R_A_CZConvert fromWindows(0, 2), fromDos(2, 0);
    // Before anything has been analysed the score is -1. An empty text with reset gives -1 again,
    // while ASCII-only text counts as seen and gives 0.
    EXPECT_DOUBLE_EQ(fromWindows.score(), -1.0);
    fromWindows.analyse("", true);
    EXPECT_DOUBLE_EQ(fromWindows.score(), -1.0);
    fromWindows.analyse("plain ASCII text", true);
    EXPECT_DOUBLE_EQ(fromWindows.score(), 0.0);
    fromWindows.analyse("\xA0", true);  // á in CP852 and Kamenický
    // From the Windows side, byte 0xA0 is a foreign letter. A single such byte pushes the score to
    // -4, well below the -1 of an empty text.
    EXPECT_DOUBLE_EQ(fromWindows.score(), -4.0);
    fromDos.analyse("\xA0", true);
    EXPECT_DOUBLE_EQ(fromDos.score(), 1.0);
    // Without reset the counts go on: 2 native of 3 seen.
    fromDos.analyse("a\xA0", false);
    // Passing false keeps the earlier count: the first call saw 0xA0 (1 native of 1), and "a" plus
    // 0xA0 add 2 seen and 1 native, giving 2/3.
    EXPECT_DOUBLE_EQ(fromDos.score(), 2.0 / 3.0);
    fromDos.analyse("", true);
    EXPECT_DOUBLE_EQ(fromDos.score(), -1.0);
}

// Each name is encoded in both DOS pages and scored by a converter for each. The higher score must
// name the page the text was written in.
TEST(CZConvert, ScorePicksTheDosCodePageOfAShortText) {
    const char* texts[] = {"Novák Jiří, Žďár nad Sázavou", "Růžena Šťastná", "Ďurčík Ľubomír, Poprad",
                           "Dítě s ekzémem, Černošice"};
    for (const char* utf8 : texts) {
        for (int e : {R_A_CZConvert::_enc_CP852, R_A_CZConvert::_enc_Kamenicky}) {
            SCOPED_TRACE(std::string(utf8) + " in " + kEncodingNames[e]);
            std::string text = encode(utf8, e);
            R_A_CZConvert dos(R_A_CZConvert::_enc_CP852, 0), kam(R_A_CZConvert::_enc_Kamenicky, 0);
            dos.analyse(text, true);
            kam.analyse(text, true);
            // A tie goes to Kamenický because of >=. A text whose letters score the same in both
            // pages is therefore taken as Kamenický.
            bool kamenicky = kam.score() >= dos.score();
            EXPECT_EQ(kamenicky, e == R_A_CZConvert::_enc_Kamenicky) << kam.score() << " " << dos.score();
            (kamenicky ? kam : dos).convert(text.data());
            // Converting with the chosen converter must give back the Windows-1250 form. This
            // confirms that the guess was right and not just a lucky score.
            EXPECT_EQ(text, encode(utf8, 0));
        }
    }
}
