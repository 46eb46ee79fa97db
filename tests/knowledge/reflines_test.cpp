// Reference-line styles by place in the set.
#include <gtest/gtest.h>

#include <vector>

#include "r_reflinestyle.h"

// Each case lists the expected style for places 0 to n-1 of a set of n lines. Every row reads the
// same backwards, so place i and place n-1-i share a style.
TEST(RefLineStyle, GivesEachLineItsStyleByPlace) {
    struct Case {
        int n;
        std::vector<int> styles;
    } cases[] = {
        {1, {0}},
        {2, {1, 1}},
        {3, {2, 0, 2}},
        {4, {2, 1, 1, 2}},
        {5, {1, 2, 0, 2, 1}},
        {6, {1, 2, 0, 0, 2, 1}},
        {7, {2, 1, 2, 0, 2, 1, 2}},
        {8, {2, 1, 2, 0, 0, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<int> got;
        for (int i = 0; i < c.n; ++i) got.push_back(R_RefLineStyle(i, c.n));
        EXPECT_EQ(got, c.styles);
    }
    // A place outside 0 to n-1 gets style 2, on either side, and an empty set of lines gives style
    // 0.
    EXPECT_EQ(R_RefLineStyle(5, 4), 2);
    EXPECT_EQ(R_RefLineStyle(-1, 3), 2);
    EXPECT_EQ(R_RefLineStyle(3, 0), 0);
}
