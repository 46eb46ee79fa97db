// Value types: texts, integers, numbers and dates with their text forms.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "r_date.h"
#include "r_integer.h"
#include "r_number.h"
#include "r_string.h"

TEST(String, EmptyTextIsTheOnlyEmptyState) {
    R_String s;
    EXPECT_FALSE(s.set("", false));
    // set with true accepts the empty text that set with false refused.
    EXPECT_TRUE(s.set("", true) == true);
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_str(), "");
    // A null pointer is refused and the string stays equal to a default one.
    EXPECT_FALSE(s.set(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s == R_String());
    EXPECT_TRUE(s != R_String("a"));
    // Comparison is case-sensitive.
    EXPECT_TRUE(R_String("a") != R_String("A"));
}

TEST(String, SetTrimmedNormalisesWhiteSpace) {
    R_String s;
    // Trims the ends and folds each inner run of blanks, tabs, line breaks and control bytes into
    // one space: "  a \t\r\n b\x01 " gives "a b".
    EXPECT_TRUE(s.setTrimmed("  a \t\r\n b\x01 "));
    EXPECT_EQ(s.str(), "a b");
    // All-blank text gives false and leaves the string empty.
    EXPECT_FALSE(s.setTrimmed(" \t "));
    EXPECT_TRUE(s.empty());
    // Bytes above 127 are letters of the code page, never white space.
    EXPECT_TRUE(s.setTrimmed("\xa0\xe8 "));
    EXPECT_EQ(s.str(), "\xa0\xe8");
}

TEST(String, CaseTouchesAsciiOnly) {
    R_String s("a\xe8z\xc8");
    // Only a to z change case; 0xE8 and 0xC8 stay as they are in both directions.
    s.toUpper();
    EXPECT_EQ(s.str(), "A\xe8Z\xc8");
    s.toLower();
    EXPECT_EQ(s.str(), "a\xe8z\xc8");
}

TEST(String, ContainsNoCase) {
    // In xaaab the match for AAB starts at the third character, inside a partial match that failed
    // at the second.
    EXPECT_TRUE(R_String("xaaab").containsNoCase("AAB"));
    // An empty string contains nothing, not even the empty needle, while any non-empty string
    // contains it.
    EXPECT_FALSE(R_String().containsNoCase(""));
    EXPECT_TRUE(R_String("x").containsNoCase(""));
    EXPECT_FALSE(R_String("xaab").containsNoCase("aaab"));
    // Czech and Slovak letters too: "Šťastná" contains "šťast".
    EXPECT_TRUE(R_String("\x8A\x8D" "astn\xE1").containsNoCase("\x9A\x9D" "ast"));
    // 0xE8 and 0xC8 match each other regardless of case, but 0xE8 does not match plain c.
    EXPECT_TRUE(R_String("\xe8").containsNoCase("\xc8"));
    EXPECT_FALSE(R_String("\xe8").containsNoCase("c")) << "case, not accents";
}

TEST(String, CharAtOutsideTheTextIsZero) {
    R_String s("ab");
    EXPECT_EQ(s.charAt(1), 'b');
    // charAt returns 0 for any index outside 0 to length - 1.
    EXPECT_EQ(s.charAt(2), 0);
    EXPECT_EQ(s.charAt(-1), 0);
    // A write past the end changes nothing; only the write at index 0 takes effect, giving cb.
    s.setCharAt(2, 'x');
    s.setCharAt(0, 'c');
    EXPECT_EQ(s.str(), "cb");
}

// setText skips leading blanks, reads an optional sign and digits, stops at the first other byte
// and clamps to the int range; text with no number gives 0, and setText still returns true.
TEST(Integer, SetTextTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"42", 42},
                 {"  -17abc", -17},
                 {"+5", 5},
                 {"abc", 0},
                 {"", 0},
                 {"12 34", 12},
                 {"-", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting at 3 shows that text with no number sets 0 rather than keeping the old value.
        R_Integer i(3);
        EXPECT_TRUE(i.setText(c.text));
        EXPECT_EQ(i.get(), c.expected);
    }
}

TEST(Integer, FlagWordAndFormat) {
    R_Integer i;
    EXPECT_EQ(i.get(), 0);
    // setBits ORs its mask in, so 4 then 1 gives 5; testBits is true when any bit of its mask is
    // set, as 4 | 64 shares 4 with 5.
    i.setBits(4);
    i.setBits(1);
    EXPECT_TRUE(i.testBits(4 | 64));
    EXPECT_FALSE(i.testBits(2));
    // 5 plus -10 gives -5.
    i.add(-10);
    EXPECT_EQ(i.format(), "-5");
    EXPECT_TRUE(R_Integer(1) <= R_Integer(1));
    EXPECT_TRUE(R_Integer(2) > R_Integer(1));
}

TEST(Number, ParseTable) {
    struct Case {
        const char* id;
        const char* text;
        bool result;
        bool defined;
        double value;
    } cases[] = {
        {"unknown", "?", true, false, 0},
        {"letters", "abc", false, false, 0},
        {"empty", "", false, false, 0},
        {"comma", "3,5", true, true, 3.5},
        {"plus", "+1", false, false, 0},
        {"minus-alone", "-", true, true, 0},
        {"point-first", ".5", true, true, 0.5},
        {"comma-first", ",25", true, true, 0.25},
        {"trailing", "12.5kg", true, true, 12.5},
        {"exponent", "1e3", true, true, 1000},
        {"exponent-sign", "1E-5", true, true, 0.00001},
        {"exponent-incomplete", "2e", true, true, 2},
        {"hex-not-read", "0x10", true, true, 0},
        {"inf-rejected", "inf", false, false, 0},
        {"nan-rejected", "nan", false, false, 0},
        {"minus-inf-not-read", "-inf", true, true, 0},
        {"overflow-rejected", "1e400", false, false, 0},
        {"underflow-zero", "1e-400", true, true, 0},
        {"space-first", " 5", false, false, 0},
        {"negative", "-2.75", true, true, -2.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Starting at 99 shows that a refused text leaves the value undefined rather than keeping
        // the old one.
        R_Number n(99.0);
        // parse reads a leading number with point or comma and an optional exponent, ignoring
        // trailing text; "?" succeeds as undefined, "-" reads 0, "2e" drops the incomplete
        // exponent, "0x10" and "-inf" read only their leading 0 or nothing numeric, while a
        // leading plus, a leading space, inf, nan and overflow are refused.
        EXPECT_EQ(n.parse(c.text), c.result);
        ASSERT_EQ(n.isDefined(), c.defined);
        if (c.defined) {
            EXPECT_DOUBLE_EQ(n.get(), c.value);
        }
    }
}

TEST(Number, ParseReadsOnlyTheFirst64Characters) {
    std::string text(63, '1');
    // Digit 65 would make the value ten times larger, so the expected value from stod of the first
    // 64 digits shows it was ignored.
    text += "9";  // 64th character
    text += "9";  // 65th, ignored
    R_Number n;
    ASSERT_TRUE(n.parse(text));
    EXPECT_DOUBLE_EQ(n.get(), std::stod(text.substr(0, 64)));
}

TEST(Number, PlainDecimalsReadBitForBitAsTheGeneralReader) {
    // Short decimals take a quicker way than long ones; both must give the
    // correctly rounded double that from_chars gives.
    const char* texts[] = {"0.1",    "0.3",   "-0",    "60",     "63.7",   "6.85",   "11.001",
                           "1.",     ".5",    "-.5",   "0.000000000000001", "999999999999999",
                           "123456789012345", "1234567890123456", "0.30000000000000004",
                           "9007199254740993", "4.35",  "1e-5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        R_Number n;
        ASSERT_TRUE(n.parse(text));
        double expected = 0;
        std::string_view t(text);
        // from_chars gives the reference double for each text.
        std::from_chars(t.data(), t.data() + t.size(), expected);
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(n.get()), std::signbit(expected));
        EXPECT_EQ(n.get(), expected);
        // As a value element holds it: on its own line, indented.
        ASSERT_TRUE(n.parseText(std::string("\r\n      ") + text + "\r\n    "));
        EXPECT_EQ(n.get(), expected);
    }
}

TEST(Number, ParseTextNormalisesFirst) {
    R_Number n;
    // parseText trims first and then reads as parse does, so a comma decimal works and a lone ?
    // leaves the value undefined.
    EXPECT_TRUE(n.parseText("  3,25 \n"));
    EXPECT_DOUBLE_EQ(n.get(), 3.25);
    EXPECT_TRUE(n.parseText(" ? "));
    EXPECT_FALSE(n.isDefined());
}

// A form field is one whole number or it is refused; stored texts keep the
// lenient reading above ("12.5kg" is 12.5 in a file, a typo in a form).
TEST(Number, FormTextIsOneWholeNumberOrRefused) {
    struct Case {
        const char* text;
        bool result;
        bool defined;
        double value;
    } cases[] = {
        {"12,5", true, true, 12.5},    {" \t 75 ", true, true, 75},   {"-2.75", true, true, -2.75},
        {".5", true, true, 0.5},       {"3.", true, true, 3},         {"?", true, false, 0},
        {" ? ", true, false, 0},       {"12 5", false, false, 0},     {"75abc", false, false, 0},
        {"1.5.5", false, false, 0},    {"1,5.5", false, false, 0},    {".", false, false, 0},
        {"-", false, false, 0},        {"", false, false, 0},         {"1e308", false, false, 0},
        {"-inf", false, false, 0},     {"nan", false, false, 0},      {"+1", false, false, 0},
        {"0x10", false, false, 0},     {"--1", false, false, 0},      {"1-", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        R_Number n(99.0);
        // The whole trimmed field must be one number: trailing text, inner blanks, a second
        // separator, an exponent, a plus or any minus but one leading one, and a bare point or
        // minus are refused, while .5 and 3. are read.
        EXPECT_EQ(n.parseFormText(c.text), c.result);
        ASSERT_EQ(n.isDefined(), c.defined);
        if (c.defined) {
            EXPECT_DOUBLE_EQ(n.get(), c.value);
        }
    }
}

TEST(Date, FormTextIsOneRealDateWithTheYearAsTyped) {
    struct Case {
        const char* text;
        int day, month, year;  // 0: refused
    } cases[] = {
        {"5.3.2004", 5, 3, 2004},  {" 5. 3. 2004 ", 5, 3, 2004}, {"05/03/04", 5, 3, 2004},
        {"5 3 2004", 5, 3, 2004},  {"1.1.70", 1, 1, 1970},
        // 29 February only in a Gregorian leap year, though stored dates
        // count 1900 and 2100 as leap years.
        {"29.2.1900", 0, 0, 0},    {"28.2.1900", 28, 2, 1900},   {"29.2.2100", 0, 0, 0},
        {"29.2.2000", 29, 2, 2000}, {"29.2.2024", 29, 2, 2024},  {"29.2.23", 0, 0, 0},
        {"1.1.0001", 0, 0, 0},     {"1.1.0004", 0, 0, 0},        {"31.4.2004", 0, 0, 0},
        {"1.1.204", 0, 0, 0},      {"1.1.2022x", 0, 0, 0},       {"x1.1.2022", 0, 0, 0},
        {"2004-03-05", 0, 0, 0},   {"1.1.2022.5", 0, 0, 0},      {"1..1.2022", 0, 0, 0},
        {"123.1.2022", 0, 0, 0},   {"", 0, 0, 0},                {"1.1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts defined so a refusal can be seen to leave the date undefined.
        R_Date d(1, 1, 2000);
        // parseFormText widens a two-digit year (70 gives 1970, 23 gives 2023), refuses a
        // three-digit year, keeps a four-digit year as typed so 0004 stays year 4 and is refused,
        // and allows 29 February only in a Gregorian leap year, refusing 1900 and 2100 that parse
        // accepts.
        bool ok = d.parseFormText(c.text);
        EXPECT_EQ(ok, c.day != 0);
        if (c.day != 0) {
            EXPECT_EQ(d, R_Date(c.day, c.month, c.year));
        } else {
            EXPECT_FALSE(d.isDefined());
        }
    }
}

TEST(Number, Formats) {
    R_Number u;
    // An undefined number formats as ? with format, but as empty text with formatDigits and
    // formatRounded.
    EXPECT_EQ(u.format(), "?");
    EXPECT_EQ(u.formatDigits(2), "");
    EXPECT_EQ(u.formatRounded(0.1), "");
    EXPECT_EQ(R_Number(0.5).format(), "0.5");
    // format shows six significant digits and switches to an exponent once a value needs more, as
    // 1234567 does.
    EXPECT_EQ(R_Number(1234567.0).format(), "1.23457e+06");
    EXPECT_EQ(R_Number(100.0).format(), "100");
    EXPECT_EQ(R_Number(3.14159).formatDigits(2), "3.14");
    // A count of 9 still gives only four decimals, and a negative count rounds to a whole number,
    // 3.6 giving 4.
    EXPECT_EQ(R_Number(3.14159).formatDigits(9), "3.1416");
    EXPECT_EQ(R_Number(3.6).formatDigits(-1), "4");
    // Large values are returned whole, whatever their length.
    EXPECT_EQ(R_Number(1e300).formatDigits(4).size(), 301u + 5u);
}

TEST(Number, FormatExactReadsBackTheSameNumber) {
    EXPECT_EQ(R_Number().formatExact(), "?");
    struct Case {
        double value;
        const char* text;  // nullptr: only the round trip is checked
    } cases[] = {{229.0 / 12, "19.083333333333332"}, {109.9638, "109.9638"}, {-0.3521, "-0.3521"},
                 {1234567.0, "1234567"},           {1e-7, "0.0000001"},     {0.0, "0"},
                 {1e300, nullptr},                 {4.9e-324, nullptr},     {-2.2250738585072014e-308, nullptr}};
    for (const auto& c : cases) {
        // formatExact writes plain decimal text, without an exponent even for 1e-7, and parseText
        // must read it back to the identical double; for 1e300, the smallest subnormal and the
        // negative boundary value only that round trip is checked.
        std::string text = R_Number(c.value).formatExact();
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        R_Number back;
        ASSERT_TRUE(back.parseText(text)) << text;
        EXPECT_EQ(back.get(), c.value) << text;
    }
}

TEST(Number, FormatRoundedStoresTheRoundedValue) {
    struct Case {
        double value, precision;
        const char* text;
        double stored;
    } cases[] = {
        {2.26, 0.5, "2.5", 2.5}, {2.26, 0.1, "2.3", 2.3}, {2.26, 0.05, "2.25", 2.25},
        {7.4, 5, "5", 5},        {7.6, 1, "8", 8},        {0.123456, 0.00001, "0.1235", 0.12346},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        R_Number n(c.value);
        // formatRounded rounds to the nearest multiple of precision and keeps that value: 2.26 to
        // 0.05 gives 2.25 and 7.4 to 5 gives 5; the text may show fewer digits than the stored
        // value, 0.12346 appearing as 0.1235.
        EXPECT_EQ(n.formatRounded(c.precision), c.text);
        EXPECT_NEAR(n.get(), c.stored, 1e-12);
    }
}

TEST(NumberDeathTest, ReadingAnUndefinedValueIsAProgrammingError) {
    R_Number n;
    // Reading an undefined value and rounding with precision 0 stop the program with a failed
    // check whose message contains the condition.
    EXPECT_DEATH(n.get(), "defined");
    EXPECT_DEATH(R_Number(1.0).round(0.0), "precision > 0.0");
}

TEST(Number, GetIntTruncatesTowardZero) {
    EXPECT_EQ(R_Number(2.9).getInt(), 2);
    // getInt truncates toward zero, so -2.9 gives -2, not -3.
    EXPECT_EQ(R_Number(-2.9).getInt(), -2);
    EXPECT_TRUE(R_Number(0.0).isDefined());
    // isDefinedNonZero is false for both 0 and an undefined value, and equals is false for an
    // undefined value even against 0.
    EXPECT_FALSE(R_Number(0.0).isDefinedNonZero());
    EXPECT_FALSE(R_Number().isDefinedNonZero());
    EXPECT_TRUE(R_Number(2.0).equals(2.0));
    EXPECT_FALSE(R_Number().equals(0.0));
}

TEST(Date, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        int day, month, year;
    } cases[] = {
        {"5.3.2004", true, 5, 3, 2004},
        {"05/03/04", true, 5, 3, 2004},
        {"5 3 2004", true, 5, 3, 2004},
        {"29.2.1900", true, 29, 2, 1900},
        {"29.2.2100", true, 29, 2, 2100},
        {"31.4.2004", false, 0, 0, 0},
        {"1.1.04", true, 1, 1, 2004},
        {"1.1.70", true, 1, 1, 1970},
        {"1.1.69", true, 1, 1, 2069},
        {"1.1.204", false, 0, 0, 0},
        {"1.1.1899", false, 0, 0, 0},
        {"1.1.2101", false, 0, 0, 0},
        {"050304", true, 5, 3, 2004},
        {"x1y2z1999end", true, 1, 2, 1999},
        {"2004-03-05", false, 0, 0, 0},
        {"5.3.2004 10:30", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"5.3.", false, 0, 0, 0},
        {"0.3.2004", false, 0, 0, 0},
        {"5.13.2004", false, 0, 0, 0},
        {"123.4.2004", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        R_Date d(1, 1, 2000);
        // parse takes three groups of one or two digits for day and month and two or four for the
        // year, with any other bytes between and after them, or six digits run together; two-digit
        // years 70 to 99 become 19xx and 00 to 69 become 20xx, only 1900 to 2100 are accepted, and
        // a fourth number is refused.
        EXPECT_EQ(d.parse(c.text), c.ok);
        ASSERT_EQ(d.isDefined(), c.ok);
        if (c.ok) {
            EXPECT_EQ(d.getDay(), c.day);
            EXPECT_EQ(d.getMonth(), c.month);
            EXPECT_EQ(d.getYear(), c.year);
        } else {
            // A failed parse leaves the date equal to R_Date(), even after starting from 1.1.2000.
            EXPECT_EQ(d, R_Date());  // -1 in all three fields
        }
    }
}

TEST(Date, Format) {
    R_Date d(5, 3, 2004);
    EXPECT_EQ(d.format(), "5.3.2004");
    // %D and %M pad to two digits and %y keeps the last two digits of the year.
    EXPECT_EQ(d.format("%D.%M.%y"), "05.03.04");
    EXPECT_EQ(d.format("%Y-%M-%D"), "2004-03-05");
    // %% gives one percent sign, an unknown %q gives q, and a lone % at the end is dropped.
    EXPECT_EQ(d.format("100%% %q%"), "100% q");
    EXPECT_EQ(R_Date().format(), "");
    EXPECT_EQ(R_Date(1, 1, 2000).format("%y"), "00");
}

TEST(Date, DecimalAge) {
    R_Number age;
    // A year of 366 days gives 1.002, not exactly 1.
    R_Date(1, 1, 2001).decimalYearsSince(R_Date(1, 1, 2000), age);
    ASSERT_TRUE(age.isDefined());
    EXPECT_DOUBLE_EQ(age.get(), 1.002);
    R_Date(1, 1, 2000).decimalYearsSince(R_Date(1, 1, 2000), age);
    EXPECT_DOUBLE_EQ(age.get(), 0.0);
    // A start date after the end date, or an undefined start date, leaves age undefined.
    R_Date(1, 1, 2000).decimalYearsSince(R_Date(2, 1, 2000), age);
    EXPECT_FALSE(age.isDefined());
    R_Date(1, 1, 2000).decimalYearsSince(R_Date(), age);
    EXPECT_FALSE(age.isDefined());
}

TEST(Date, DayNumberIsTheJulianDay) {
    EXPECT_EQ(R_Date(1, 1, 2000).dayNumber(), 2451545);
    // From 28 February to 1 March 2004 is two days because the range crosses the 29th of a leap
    // year.
    EXPECT_EQ(R_Date(1, 3, 2004).dayNumber() - R_Date(28, 2, 2004).dayNumber(), 2);
}

TEST(Date, SetYearChecksItsRangeThenWidens) {
    R_Date d(1, 1, 2000);
    // A year below 100 is widened, so 4 becomes 2004.
    d.setYear(4);
    EXPECT_EQ(d.getYear(), 2004);
    d.setYear(150);  // in range for the setter, but no valid year
    EXPECT_FALSE(d.isDefined());
    // The day and month are kept, so a valid year makes the date defined again.
    d.setYear(1999);
    EXPECT_TRUE(d.isDefined());
    R_Date copy;
    // assign returns whether the copied date is defined.
    EXPECT_TRUE(copy.assign(d));
    EXPECT_FALSE(copy.assign(R_Date()));
}

TEST(DateDeathTest, SettersCheckTheirRanges) {
    R_Date d(1, 1, 2000);
    // Each expected message is the checked condition; parentheses are escaped because the pattern
    // is a regular expression.
    EXPECT_DEATH(d.setDay(32), "value >= 1 && value <= 31");
    EXPECT_DEATH(d.setMonth(0), "value >= 1 && value <= 12");
    EXPECT_DEATH(d.setYear(-1), "value >= 0 && value <= 2100");
    EXPECT_DEATH(R_Date().getDay(), "isDefined\\(\\)");
}
