// The record-id codec: "@", the record's key and the run's token, and back;
// malformed ids and ids of another run address no record.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "pelam_security.h"

// Each case round-trips a key. idToText must return the length it wrote, the text must match, and
// textToId must read the text back to the same key. The cases show the format: with token 0 the
// text is "@" and the decimal key alone. With a nonzero token, "." and the token as 16 zero-padded
// lower-case hex digits follow, so 0x1234 is written "0000000000001234".
TEST(Security, IdToTextWritesAtTheKeyAndTheRunToken) {
    const struct {
        uint64_t token;
        int key;
        const char* text;
    } cases[] = {
        {0, 0, "@0"},
        {0, INT_MAX, "@2147483647"},
        {0x1234, 12, "@12.0000000000001234"},
        {0xfedcba9876543210ULL, INT_MAX, "@2147483647.fedcba9876543210"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Pelam_Security security(c.token);
        // The longest case, "@2147483647.fedcba9876543210", is 28 characters, so kIdTextSize must
        // hold at least 29 bytes with the terminator.
        char buffer[R_A_Security::kIdTextSize];
        EXPECT_EQ(security.idToText(c.key, buffer), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(security.textToId(buffer), c.key);
    }
}

// Only an exact shape reads as an id: "@", decimal digits with no sign or blank and within int
// range. When the token is nonzero, the digits must be followed by "." and exactly 16 lower-case
// hex digits equal to that token. A token-0 codec refuses any suffix. Every other text yields -1.
TEST(Security, TextToIdReadsOnlyWellFormedIdsOfItsOwnRun) {
    const struct {
        uint64_t token;
        const char* text;
        int id;
    } cases[] = {
        {0, "@0", 0},
        {0, "@12", 12},
        {0, "@2147483647", INT_MAX},
        {0, "@12x", -1},
        {0, "@ 7", -1},
        {0, "@+7", -1},
        {0, "@", -1},
        {0, "12", -1},
        {0, "@-1", -1},
        {0, "@99999999999", -1},
        {0, "", -1},
        {0, " @1", -1},
        {0, "@1.0000000000001234", -1},
        {0x1234, "@7.0000000000001234", 7},
        {0x1234, "@7", -1},                    // an id without the token
        {0x1234, "@7.0000000000001235", -1},   // another run
        {0x1234, "@7.000000000001234", -1},    // a digit short
        {0x1234, "@7.00000000000012340", -1},  // a digit more
        {0x1234, "@7.000000000000123G", -1},
        {0xabc, "@7.0000000000000ABC", -1},    // the codec writes lower case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Pelam_Security security(c.token);
        EXPECT_EQ(security.textToId(c.text), c.id);
        // A null text is refused with -1 whatever the token.
        EXPECT_EQ(security.textToId(nullptr), -1);
    }
}

// Each default-constructed codec draws its own nonzero token, so an id written by one run reads as
// -1 in another.
TEST(Security, EachRunHasATokenOfItsOwn) {
    Pelam_Security a, b;
    EXPECT_NE(a.getRunToken(), 0u);
    EXPECT_NE(a.getRunToken(), b.getRunToken());
    char buffer[R_A_Security::kIdTextSize];
    a.idToText(3, buffer);
    EXPECT_EQ(a.textToId(buffer), 3);
    EXPECT_EQ(b.textToId(buffer), -1);
}

// isAllowed returns true for each key tried here, the empty key included.
TEST(Security, EveryKeyIsAllowed) {
    Pelam_Security security;
    EXPECT_TRUE(security.isAllowed("delete"));
    EXPECT_TRUE(security.isAllowed(""));
}
