// Calculated values: kinds, normalisation, truth, item selection, and the
// value operators with their broadcasting between scalars and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc_test_util.h"
#include "r_calcoperators.h"
#include "r_calcvalue.h"

using calc_test::describe;
using calc_test::list;
using calc_test::scalar;
using calc_test::ys;

// setText accepts a comma as the decimal mark. Text that is no number, an undefined number,
// infinity and NaN all leave the value undefined. A scalar has getN 0, so getN counts list items
// only.
TEST(CalcValue, SetsScalarsOnlyFromUsableNumbers) {
    R_CalcValue v;
    EXPECT_FALSE(v.isDefined());
    v.setText("2,5");
    EXPECT_EQ(describe(v), "2.5");
    v.setText("abc");
    EXPECT_FALSE(v.isDefined());
    v.setValue(R_Number());
    EXPECT_FALSE(v.isDefined());
    v.setDouble(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(v.isDefined());
    v.setDouble(std::nan(""));
    EXPECT_FALSE(v.isDefined());
    v.setInt(-3);
    ASSERT_TRUE(v.isScalar());
    EXPECT_EQ(v.getScalar().get(), -3.0);
    EXPECT_EQ(v.getN(), 0);
}

TEST(CalcValue, NormalizeMakesIncompleteItemsMissing) {
    // Normalising turns an item missing its age (index 1) or its x (index 2) into a missing item,
    // which describe shows as "?".
    R_CalcValue v = list({{1.0, 5.0, 1.0}, {2.0, 6.0, {}}, {{}, 7.0, 3.0}, {4.0, 8.0, 4.0}});
    EXPECT_EQ(describe(v), "[5,?,?,8]");
    // The x and age cells of a missing item are kept.
    EXPECT_EQ(v.getItem(1).x.get(), 2.0);
}

// count reports the items still held, while getN gives 0 for a value that is not a list, so after
// clearing the two differ.
TEST(CalcValue, NormalizeOfAListWithoutAgesIsUndefined) {
    R_CalcValue v = list({{1.0, 5.0, {}}, {2.0, 6.0, {}}});
    EXPECT_FALSE(v.isDefined());
    // The cleared value keeps its items for refilling.
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.getN(), 0);
}

// A list is true only with exactly one complete item whose y is nonzero: [?,1,?] is true, [?,0] is
// false, and [1,1] is false although both items are 1.
TEST(CalcValue, TruthNeedsAScalarOrASingleCompleteItem) {
    EXPECT_TRUE(scalar(2).isTrue());
    EXPECT_FALSE(scalar(0).isTrue());
    EXPECT_FALSE(R_CalcValue().isTrue());
    EXPECT_TRUE(ys({{}, 1.0, {}}).isTrue());
    EXPECT_FALSE(ys({{}, 0.0}).isTrue());
    EXPECT_FALSE(ys({1.0, 1.0}).isTrue());
}

// -1 means there is no single item, as with two complete items or an undefined value.
TEST(CalcValue, SingleItemIndexFindsTheOnlyCompleteItem) {
    EXPECT_EQ(ys({{}, 4.0, {}}).singleItemIndex(), 1);
    EXPECT_EQ(ys({1.0, 4.0}).singleItemIndex(), -1);
    EXPECT_EQ(R_CalcValue().singleItemIndex(), -1);
    EXPECT_TRUE(ys({{}, 4.0}).hasSingleItem());
    EXPECT_EQ(ys({{}, 4.0}).getSingleItem().y.get(), 4.0);
}

// keepOnlyItem leaves item 2, and the caller normalises. On a scalar it makes the value undefined,
// and an index past the list leaves no complete item, so normalising undefines the value.
TEST(CalcValue, KeepOnlyItemLeavesOneItemOfAList) {
    R_CalcValue v = ys({1.0, 2.0, 3.0});
    v.keepOnlyItem(2);
    v.normalize();
    EXPECT_EQ(describe(v), "[?,?,3]");
    R_CalcValue s = scalar(1);
    s.keepOnlyItem(0);
    EXPECT_FALSE(s.isDefined());
    R_CalcValue w = ys({1.0, 2.0});
    w.keepOnlyItem(5);
    w.normalize();
    EXPECT_FALSE(w.isDefined());
}

// Resizing to the current count still clears every cell, so a caller refilling a list sees none of
// the old x, y or age values.
TEST(CalcValue, ResizeToTheSameCountLeavesNoStaleCells) {
    R_CalcValue v = ys({1.0, 2.0, 3.0});
    v.resize(3);
    ASSERT_TRUE(v.isXY());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(v.getItem(i).x.isDefined());
        EXPECT_FALSE(v.getItem(i).y.isDefined());
        EXPECT_FALSE(v.getItem(i).age.isDefined());
    }
    v.resize(0);
    EXPECT_FALSE(v.isDefined());
    EXPECT_EQ(v.count(), 0);
}

// After copy, changing a leaves b as it was; copying a scalar or an undefined value replaces the
// list held in b.
TEST(CalcValue, CopyIsDeep) {
    R_CalcValue a = ys({1.0, 2.0});
    R_CalcValue b;
    b.copy(a);
    a.getItem(0).y.set(9.0);
    EXPECT_EQ(describe(b), "[1,2]");
    EXPECT_EQ(b.getItem(1).x.get(), 11.0);
    EXPECT_EQ(b.getItem(1).age.get(), 2.0);
    b.copy(scalar(4));
    EXPECT_EQ(describe(b), "4");
    b.copy(R_CalcValue());
    EXPECT_FALSE(b.isDefined());
}

// Each message is the failed check: getItem needs a list, getScalar needs a scalar, and an index
// must run from 0 to getN()-1.
TEST(CalcValueDeathTest, GuardsItsAccessors) {
    R_CalcValue v = scalar(1);
    EXPECT_DEATH(v.getItem(0), "isXY\\(\\)");
    R_CalcValue l = ys({1.0});
    EXPECT_DEATH(l.getScalar(), "isScalar\\(\\)");
    EXPECT_DEATH(l.getItem(1), "index >= 0 && index < getN\\(\\)");
}

// Number-level three-valued logic, every cell of the three tables.
TEST(CalcOperators, FollowTheTruthTablesOfThreeValuedLogic) {
    // Each cell is checked by writing the result into left. False AND anything is 0, true OR
    // anything is 1, and IMPLIES is 1 whenever the left is false or the right is true; only the
    // remaining cells with an unknown operand are unknown.
    const R_Number F(0.0), T(1.0), U;
    const R_Number ops[] = {F, T, U};
    // Rows: left false, true, unknown; columns: right false, true, unknown.
    // 0 false, 1 true, -1 unknown.
    const int tables[3][3][3] = {
        {{0, 0, 0}, {0, 1, -1}, {0, -1, -1}},  // AND
        {{0, 1, -1}, {1, 1, 1}, {-1, 1, -1}},  // OR
        {{1, 1, 1}, {0, 1, -1}, {-1, 1, -1}},  // IMPLIES
    };
    const int codes[3] = {R_CalcOperators::kAnd, R_CalcOperators::kOr, R_CalcOperators::kImplies};
    for (int t = 0; t < 3; ++t)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                SCOPED_TRACE(testing::Message() << "op " << codes[t] << " row " << a << " col " << b);
                R_Number left = ops[a];
                R_CalcOperators::binaryNumber(left, ops[b], codes[t]);
                int want = tables[t][a][b];
                if (want < 0) {
                    EXPECT_FALSE(left.isDefined());
                } else {
                    ASSERT_TRUE(left.isDefined());
                    EXPECT_EQ(left.get(), double(want));
                }
            }
}

// Each case overflows or has no real result: (-8)^0.5, 1e300*1e300, 10^400, 1/0, and -1e308-1e308,
// which passes the largest double. All must leave left undefined, as must exp(1000).
TEST(CalcOperators, GiveUndefinedForResultsThatAreNotFinite) {
    struct Case {
        double a, b;
        int code;
    } cases[] = {
        {-8.0, 0.5, R_CalcOperators::kPow},     {1e300, 1e300, R_CalcOperators::kMul},
        {10.0, 400.0, R_CalcOperators::kPow},   {1.0, 0.0, R_CalcOperators::kDiv},
        {-1e308, 1e308, R_CalcOperators::kSub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " op" << c.code << " " << c.b);
        R_Number left(c.a);
        R_CalcOperators::binaryNumber(left, R_Number(c.b), c.code);
        EXPECT_FALSE(left.isDefined());
    }
    R_Number e(1000.0);
    R_CalcOperators::unaryNumber(e, R_CalcOperators::kExp);
    EXPECT_FALSE(e.isDefined());
}

// Operators act on the y cells only, so item 1 keeps the x 11 and age 2 that ys gave it.
TEST(CalcOperators, NeverChangeXOrAgeCells) {
    R_CalcValue a = ys({1.0, 2.0});
    R_CalcOperators::binary(a, scalar(3), R_CalcOperators::kMul);
    R_CalcOperators::unary(a, R_CalcOperators::kNegate);
    EXPECT_EQ(describe(a), "[-3,-6]");
    EXPECT_EQ(a.getItem(1).x.get(), 11.0);
    EXPECT_EQ(a.getItem(1).age.get(), 2.0);
}

// binary writes its result into the left value. A scalar against a list takes the list's shape.
// Two single items at one index stay a list, and at different indexes they become a scalar. A list
// against a single keeps only the single's index and gives "?" when that index lies past the left
// list. Lists pair item by item over the left list's length. Against an undefined value, only
// items the operator decides survive, as 0*? = 0.
TEST(CalcOperators, BroadcastScalarsAndLists) {
    struct Case {
        const char* id;
        R_CalcValue left;
        R_CalcValue right;
        int code;
        const char* want;
    } cases[] = {
        {"scalar-scalar", scalar(6), scalar(3), R_CalcOperators::kDiv, "2"},
        {"scalar-list takes the list's shape", scalar(10), ys({1.0, {}, 3.0}), R_CalcOperators::kSub,
         "[9,?,7]"},
        {"list-scalar", ys({1.0, 2.0, 3.0}), scalar(2), R_CalcOperators::kMul, "[2,4,6]"},
        {"single-single, other index: scalar", ys({{}, 5.0, {}}), ys({{}, {}, 7.0}), R_CalcOperators::kMul,
         "35"},
        {"single-single, same index: list", ys({{}, 5.0}), ys({{}, 2.0}), R_CalcOperators::kAdd, "[?,7]"},
        {"single-list", ys({{}, 5.0, {}}), ys({1.0, 2.0, 3.0}), R_CalcOperators::kAdd, "[?,7,?]"},
        {"list-single keeps the single's item", ys({1.0, 2.0, 3.0}), ys({{}, 5.0, {}}), R_CalcOperators::kAdd,
         "[?,7,?]"},
        {"list-list", ys({1.0, 2.0, 3.0}), ys({1.0, 1.0, {}}), R_CalcOperators::kSub, "[0,1,?]"},
        {"list-shorter list", ys({1.0, 2.0, 3.0}), ys({4.0, 6.0}), R_CalcOperators::kAdd, "[5,8,?]"},
        {"shorter list-list", ys({4.0, 6.0}), ys({1.0, 2.0, 3.0}), R_CalcOperators::kAdd, "[5,8]"},
        {"list-single beyond the left list", ys({1.0, 2.0}), ys({{}, {}, 5.0}), R_CalcOperators::kAdd, "?"},
        {"list-undefined", ys({1.0, 2.0}), R_CalcValue(), R_CalcOperators::kAdd, "?"},
        {"zero list times undefined", ys({0.0, 2.0}), R_CalcValue(), R_CalcOperators::kMul, "[0,?]"},
        {"undefined-list", R_CalcValue(), ys({0.0, 1.0}), R_CalcOperators::kOr, "[?,1]"},
        {"undefined-undefined", R_CalcValue(), R_CalcValue(), R_CalcOperators::kOr, "?"},
        {"scalar-undefined AND false", scalar(0), R_CalcValue(), R_CalcOperators::kAnd, "0"},
        {"comparison over a list", ys({1.0, 2.0, 3.0}), scalar(2), R_CalcOperators::kGe, "[0,1,1]"},
    };
    // Non-const because binary changes c.left.
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_CalcOperators::binary(c.left, c.right, c.code);
        EXPECT_EQ(describe(c.left), c.want);
    }
}

// A single item stays one item and a list changes item by item, with LOG10(0) giving a missing
// item. kIsDefined instead yields a scalar: 0 for an undefined value and 1 for a list.
TEST(CalcOperators, ApplyUnaryToTheSingleItemOrEveryItem) {
    R_CalcValue single = ys({{}, 4.0, {}});
    R_CalcOperators::unary(single, R_CalcOperators::kNegate);
    EXPECT_EQ(describe(single), "[?,-4,?]");
    R_CalcValue many = ys({1.0, 0.0, {}});
    R_CalcOperators::unary(many, R_CalcOperators::kNot);
    EXPECT_EQ(describe(many), "[0,1,?]");
    R_CalcValue logs = ys({100.0, 0.0});
    R_CalcOperators::unary(logs, R_CalcOperators::kLog10);
    EXPECT_EQ(describe(logs), "[2,?]");
    R_CalcValue undefined;
    R_CalcOperators::unary(undefined, R_CalcOperators::kNegate);
    EXPECT_FALSE(undefined.isDefined());
    R_CalcOperators::unary(undefined, R_CalcOperators::kIsDefined);
    EXPECT_EQ(describe(undefined), "0");
    R_CalcValue list = ys({1.0});
    R_CalcOperators::unary(list, R_CalcOperators::kIsDefined);
    EXPECT_EQ(describe(list), "1");
}
