// Growable slot table: growth steps and out-of-range reads.
#include <gtest/gtest.h>

#include "r_fieldtemplate.h"

// With base size 4, index 3 fits as it is; setting index 4 grows the capacity by half the base
// size, 4 + 2 = 6, and the entry at index 3 is kept.
TEST(FieldTemplate, GrowsByHalfTheBaseSizeBeyondCapacity) {
    int a = 1, b = 2;
    R_FieldTemplate<int*> t(4);
    EXPECT_TRUE(t.set(3, &a));
    EXPECT_EQ(t.capacity(), 4);
    EXPECT_TRUE(t.set(4, &b));
    EXPECT_EQ(t.capacity(), 6);
    EXPECT_EQ(t.get(3), &a);
    EXPECT_EQ(t.get(4), &b);
}

// Half of base size 1 rounds down to 0, yet index 1 must still fit, so the capacity ends at index
// + 1 = 2.
TEST(FieldTemplate, BaseSizeOneGrowsToIndexPlusOne) {
    R_FieldTemplate<int> t(1);
    t.set(1, 7);
    EXPECT_EQ(t.capacity(), 2);
    EXPECT_EQ(t.get(1), 7);
}

TEST(FieldTemplate, ReadsOutsideTheTableGiveNothing) {
    int a = 1;
    R_FieldTemplate<int*> t(4);
    t.set(0, &a);
    // An index below zero or at the capacity reads as a default value, here nullptr, instead of
    // failing.
    EXPECT_EQ(t.get(-1), nullptr);
    EXPECT_EQ(t.get(4), nullptr);
    EXPECT_TRUE(t.grow(2));  // no shrinking
    EXPECT_EQ(t.capacity(), 4);
    EXPECT_EQ(t.get(0), &a);
}

TEST(FieldTemplateDeathTest, PreconditionsNameTheCondition) {
    EXPECT_DEATH(R_FieldTemplate<int>(0), "basesize > 0");
    R_FieldTemplate<int> t(2);
    EXPECT_DEATH(t.set(-1, 0), "index >= 0");
}
