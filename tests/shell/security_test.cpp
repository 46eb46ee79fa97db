// The record-id codec: "@" and the record's index, and back; malformed ids
// address no record.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "pelam_security.h"

TEST(Security, IdToTextWritesAtAndTheIndex) {
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "@0"}, {12, "@12"}, {INT_MAX, "@2147483647"}, {INT_MIN, "@-2147483648"}};
    Pelam_Security security;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[R_A_Security::kIdTextSize];
        EXPECT_EQ(security.idToText(c.index, buffer), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(Security, TextToIdReadsOnlyWellFormedIds) {
    const struct {
        const char* text;
        int id;
    } cases[] = {
        {"@0", 0}, {"@12", 12}, {"@12x", 12}, {"@ 7", 7},  {"@+7", 7},   {"@2147483647", INT_MAX},
        {"@", -1}, {"@x", -1},  {"12", -1},   {"@-1", -1}, {"@-12", -1}, {"@99999999999", -1},
        {"", -1},  {" @1", -1},
    };
    Pelam_Security security;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(security.textToId(c.text), c.id);
    }
    EXPECT_EQ(security.textToId(nullptr), -1);
}

TEST(Security, EveryKeyIsAllowed) {
    Pelam_Security security;
    EXPECT_TRUE(security.isAllowed("delete"));
    EXPECT_TRUE(security.isAllowed(""));
}
