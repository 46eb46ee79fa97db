// Colour codes: the hexadecimal form and the X11 name table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "r_a_colorname.h"

namespace {
struct Rgb {
    unsigned r, g, b;
    // Defaulted comparison, so EXPECT_EQ compares all three components.
    bool operator==(const Rgb&) const = default;
};

// Looks code up into components preset to 7, 8, 9 (to show what a failure leaves).
bool look(const char* code, Rgb& out) {
    // Cases that are not found expect 7, 8 and 9 unchanged, which shows a failed lookup writes
    // nothing.
    out = {7, 8, 9};
    return R_A_ColorName::lookup(code, &out.r, &out.g, &out.b);
}
}  // namespace

// A '#' code takes six hex digits and ignores what follows; a non-hex pair such as GG gives 0.
// Names match in any case, but a space, a trailing space or an empty code is not found.
TEST(ColorName, CodesGiveTheirComponents) {
    const struct {
        const char* code;
        bool found;
        Rgb rgb;
    } cases[] = {
        {"#FF8000", true, {255, 128, 0}},
        {"#ff8000xyz", true, {255, 128, 0}},
        {"#GG0000", true, {0, 0, 0}},
        {"#0a0B0c", true, {10, 11, 12}},
        {"#FF80", false, {7, 8, 9}},
        {"#", false, {7, 8, 9}},
        {"snow", true, {255, 250, 250}},
        {"maroon", true, {176, 48, 96}},
        {"gold", true, {255, 215, 0}},
        {"Gold", true, {255, 215, 0}},
        {"GOLD", true, {255, 215, 0}},
        {"navajowhite4", true, {139, 121, 94}},
        {"gray50", true, {127, 127, 127}},
        {"lightgreen", true, {144, 238, 144}},
        {"light gray", false, {7, 8, 9}},
        {"debianred", false, {7, 8, 9}},
        {"gold ", false, {7, 8, 9}},
        {"", false, {7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Rgb got;
        EXPECT_EQ(look(c.code, got), c.found);
        EXPECT_EQ(got, c.rgb);
    }
}

TEST(ColorName, TableHoldsTheX11NamesInTheirOrder) {
    ASSERT_EQ(R_A_ColorName::_count, 657);
    // One entry past the last holds a null name and ends the table.
    EXPECT_EQ(R_A_ColorName::_table[R_A_ColorName::_count].name, nullptr);
    EXPECT_STREQ(R_A_ColorName::_table[0].name, "snow");
    EXPECT_STREQ(R_A_ColorName::_table[135].name, "thistle");
    EXPECT_STREQ(R_A_ColorName::_table[136].name, "snow1");
    EXPECT_STREQ(R_A_ColorName::_table[448].name, "gray0");
    EXPECT_STREQ(R_A_ColorName::_table[650].name, "darkgrey");
    EXPECT_STREQ(R_A_ColorName::_table[656].name, "lightgreen");
    // Every name is stored lower case and without spaces.
    for (int i = 0; i < R_A_ColorName::_count; ++i) {
        std::string name = R_A_ColorName::_table[i].name;
        SCOPED_TRACE(name);
        for (char ch : name) EXPECT_FALSE(ch == ' ' || (ch >= 'A' && ch <= 'Z'));
    }
}

TEST(ColorName, GreyLevelsFollowTheRoundedPercentage) {
    for (int n = 0; n <= 100; ++n) {
        // For example, n = 50 gives 127, not 128: 2.55 as a double is slightly below 2.55, so 50 ×
        // 2.55 + 0.5 falls just short of 128. This matches the gray50 case above.
        unsigned level = static_cast<unsigned>(std::floor(n * 2.55 + 0.5));
        for (const char* spelling : {"gray", "grey"}) {
            std::string name = spelling + std::to_string(n);
            SCOPED_TRACE(name);
            Rgb got;
            ASSERT_TRUE(look(name.c_str(), got));
            EXPECT_EQ(got, (Rgb{level, level, level}));
        }
    }
}
