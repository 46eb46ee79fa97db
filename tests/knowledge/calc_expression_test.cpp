// Calculation expressions: grammar, precedence, literals, functions, context
// and slots, checked as one table of formula -> value ("!" marks a text that
// must fail to evaluate).
#include <gtest/gtest.h>

#include <string>

#include "calc_test_util.h"
#include "r_calcexpression.h"

using calc_test::describe;
using calc_test::scalar;
using calc_test::ys;

namespace {

// Slots shared by the table:
//   A list [1,2,3]      B scalar 2        C list [?,5,?] (single at 1)
//   D list [?,?,7]      E list [0,1,?]    S list [4,6] (shorter)
//   U undefined         Z scalar 0        O scalar 1
class ExpressionSlots {
public:
    ExpressionSlots()
        : a_(ys({1.0, 2.0, 3.0})),
          b_(scalar(2)),
          c_(ys({{}, 5.0, {}})),
          d_(ys({{}, {}, 7.0})),
          e_(ys({0.0, 1.0, {}})),
          s_(ys({4.0, 6.0})),
          z_(scalar(0)),
          o_(scalar(1)) {}

    // The expression is given the addresses of these members, and CanBeEvaluatedAgain shows that a
    // bound value is read when evaluate runs, so this object must outlive every evaluation.
    // Binding the same slot twice aborts, so bind may be called only once per expression. A slot's
    // index is its letter's offset from 'A', so A is 0 and Z is 25.
    void bind(R_CalcExpression& e) const {
        e.setVariable('A' - 'A', &a_);
        e.setVariable('B' - 'A', &b_);
        e.setVariable('C' - 'A', &c_);
        e.setVariable('D' - 'A', &d_);
        e.setVariable('E' - 'A', &e_);
        e.setVariable('S' - 'A', &s_);
        e.setVariable('U' - 'A', &u_);
        e.setVariable('Z' - 'A', &z_);
        e.setVariable('O' - 'A', &o_);
    }

private:
    // u_ is never set, so @U is bound but undefined and yields "?", while the unbound @Q fails to
    // evaluate.
    R_CalcValue a_, b_, c_, d_, e_, s_, u_, z_, o_;
};

std::string run(const std::string& text, bool context = false, int sex = 0, R_Number age = R_Number()) {
    // Built once and shared by every call; being static keeps the addresses handed to each
    // expression valid.
    static const ExpressionSlots slots;
    R_CalcExpression e(text);
    slots.bind(e);
    if (context) e.setContext(sex, age);
    // getResult aborts after a failed evaluation, so this early return must come first.
    if (!e.evaluate()) return "!";
    return describe(e.getResult());
}

}  // namespace

// Worked precedence: "-2^2" is 4, so unary minus binds tighter than ^. "2^3^2" is (2^3)^2 = 64, so
// ^ groups to the left. "3>2>1" is (3>2)>1 = 1>1 = 0. "1|0&0" is (1|0)&0 = 0, so & and | share one
// level, read left to right. "?1/0" is (?1)/0 = ?, while "?(1/0)" is 0.
TEST(CalcExpression, EvaluatesTheFormulaTable) {
    // With an undefined operand, a zero factor still wins ("0*@U" is 0), false decides &, true
    // decides |, and "=>" is 1 whenever its left side is 0 or its right side 1.
    struct Case {
        const char* formula;
        const char* want;
    } cases[] = {
        // Precedence and associativity.
        {"1+2*3", "7"},
        {"2^3^2", "64"},
        {"7-2-1", "4"},
        {"12/2/3", "2"},
        {"-2^2", "4"},
        {"-2<1", "1"},
        {"3>2>1", "0"},
        {"1+1=2&2<3", "1"},
        {"0&0|1", "1"},
        {"1|0&0", "0"},
        {"(1+2)*3", "9"},
        {"((((1))))", "1"},
        {"1=>0", "0"},
        {"1=1", "1"},
        {"1<>1", "0"},
        {"1>=1", "1"},
        {"1<=0", "0"},
        // Unary operators.
        {"!0", "1"},
        {"!5", "0"},
        {"--3", "3"},
        {"!!7", "1"},
        {"?@U", "0"},
        {"?@A", "1"},
        {"?(1/0)", "0"},
        {"?1/0", "?"},
        // Undefined operands.
        {"1/0", "?"},
        {"0*@U", "0"},
        {"@U*0", "0"},
        {"1+@U", "?"},
        {"@U=@U", "?"},
        {"!@U", "?"},
        // Three-valued logic with an undefined slot.
        {"1&@U", "?"},
        {"0&@U", "0"},
        {"@U&0", "0"},
        {"1|@U", "1"},
        {"0|@U", "?"},
        {"0=>@U", "1"},
        {"@U=>1", "1"},
        {"1=>@U", "?"},
        // Literals.
        {"1E-5", "1e-05"},
        {"2E+2", "200"},
        {"1.5E2", "150"},
        {"0.25", "0.25"},
        {"007", "7"},
        {"1E999", "?"},
        {"1E-999", "0"},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000001", "1e-71"},
        {"1E", "!"},
        {"1.2.3", "!"},
        {".5", "!"},
        // Functions.
        {"PI", "3.14159"},
        {"ABS(0-3)", "3"},
        {"ABS(-3)", "3"},
        {"EXP(0)", "1"},
        {"LN(1)", "0"},
        {"LN(0)", "?"},
        {"LOG(100)", "2"},
        {"LOG(-1)", "?"},
        {"COS(0)", "1"},
        {"SIN(0)", "0"},
        {"ABS(@U)", "?"},
        {"PSD(50)", "0"},
        {"SDP(0)", "50"},
        {"PSD(100)", "?"},
        {"SDP(7)", "?"},
        {"SDP(PSD(97))", "97"},
        {"PSD(@A*25)", "[-0.67449,0,0.67449]"},
        {"EXP(1000)", "?"},
        {"(0-8)^0.5", "?"},
        {"10^400", "?"},
        {"SIN", "!"},
        {"SIN1", "!"},
        {"FOO(1)", "!"},
        {"PI(1)", "!"},
        // Slots and broadcasting.
        {"@A*@B", "[2,4,6]"},
        {"@B-@A", "[1,0,-1]"},
        {"@A+@C", "[?,7,?]"},
        {"@C+@A", "[?,7,?]"},
        {"@C*@D", "35"},
        {"@C*@C", "[?,25,?]"},
        {"@A+@A", "[2,4,6]"},
        {"@A+@S", "[5,8,?]"},
        {"@S+@A", "[5,8]"},
        {"@A*@U", "?"},
        {"@E&@U", "[0,?,?]"},
        {"!@E", "[1,0,?]"},
        {"-@C", "[?,-5,?]"},
        {"@A>1", "[0,1,1]"},
        {"ABS(@B-@A)", "[1,0,1]"},
        {"@Z*@U", "0"},
        {"@O|@U", "1"},
        // Context without setContext.
        {"$M", "0"},
        {"$F", "0"},
        {"$I", "0"},
        {"$A", "?"},
        // Malformed texts.
        {"", "!"},
        {"1 +2", "!"},
        {"1)2", "!"},
        {"(1", "!"},
        {"1+", "!"},
        {"1&", "!"},
        {"@A@B", "!"},
        {"@a", "!"},
        {"@Q", "!"},
        {"@", "!"},
        {"$X", "!"},
        {"$", "!"},
        {"=1", "!"},
        {"1=", "!"},
        {"#", "!"},
        {"1\xe8", "!"},
    };
    // Two single items at different indexes give a scalar: "@C*@D" is 5*7 = 35. A list result
    // keeps the left operand's length, so "@A+@S" ends in ? and "@S+@A" has two items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(run(c.formula), c.want);
    }
}

TEST(CalcExpression, ReadsTheContextWhenGiven) {
    R_Number age(4.5);
    EXPECT_EQ(run("$M", true, 0, age), "1");
    EXPECT_EQ(run("$F", true, 0, age), "0");
    EXPECT_EQ(run("$F", true, 1, age), "1");
    EXPECT_EQ(run("$M|$F", true, 2, age), "0");
    EXPECT_EQ(run("$I", true, 2, age), "1");
    EXPECT_EQ(run("$A", true, 1, age), "4.5");
    EXPECT_EQ(run("$A", true, 1, R_Number()), "?");
}

TEST(CalcExpression, BoundsNestingOfBracketsAndFunctions) {
    // Builds depth copies of open, then "1", then depth copies of close; depth 2 with "(" gives
    // "((1))".
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += "1";
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    // Brackets and function calls share the limit: exactly kMaxNesting levels evaluate, one more
    // fails, and a depth of 200000 fails as well.
    const int max = R_CalcExpression::kMaxNesting;
    EXPECT_EQ(run(nested(max, "(", ")")), "1");
    EXPECT_EQ(run(nested(max + 1, "(", ")")), "!");
    EXPECT_EQ(run(nested(max, "ABS(", ")")), "1");
    EXPECT_EQ(run(nested(max + 1, "ABS(", ")")), "!");
    EXPECT_EQ(run(nested(200000, "(", ")")), "!");
}

TEST(CalcExpression, EvaluatesLongChainsOfUnaryOperatorsWithoutRecursion) {
    // 200000 minus signs are an even count and give 3. The first of 200001 '!' turns 3 into 0 and
    // the rest flip between 1 and 0, ending on 0 because their count is even. A chain with no
    // operand fails.
    EXPECT_EQ(run(std::string(200000, '-') + "3"), "3");
    EXPECT_EQ(run(std::string(200001, '!') + "3"), "0");
    EXPECT_EQ(run(std::string(200000, '-')), "!");
}

// The expression holds the address of v, so changing v after binding changes the next result: 3*2
// = 6, then 5*2 = 10.
TEST(CalcExpression, CanBeEvaluatedAgain) {
    R_CalcValue v = scalar(3);
    R_CalcExpression e("@A*2");
    e.setVariable(0, &v);
    ASSERT_TRUE(e.evaluate());
    EXPECT_EQ(describe(e.getResult()), "6");
    v.setDouble(5);
    ASSERT_TRUE(e.evaluate());
    EXPECT_EQ(describe(e.getResult()), "10");
}

// Names match in any case. The codes run from 1 to 9 in the order PI, EXP, SIN, COS, ABS, LN, LOG,
// PSD, SDP, and 0 means no such function, as for SQRT or an empty name.
TEST(CalcExpression, KnowsItsFunctionNamesInAnyCase) {
    EXPECT_EQ(R_CalcExpression::functionCode("PI"), 1);
    EXPECT_EQ(R_CalcExpression::functionCode("exp"), 2);
    EXPECT_EQ(R_CalcExpression::functionCode("Sin"), 3);
    EXPECT_EQ(R_CalcExpression::functionCode("COS"), 4);
    EXPECT_EQ(R_CalcExpression::functionCode("ABS"), 5);
    EXPECT_EQ(R_CalcExpression::functionCode("LN"), 6);
    EXPECT_EQ(R_CalcExpression::functionCode("LOG"), 7);
    EXPECT_EQ(R_CalcExpression::functionCode("PSD"), 8);
    EXPECT_EQ(R_CalcExpression::functionCode("SDP"), 9);
    EXPECT_EQ(R_CalcExpression::functionCode("SQRT"), 0);
    EXPECT_EQ(R_CalcExpression::functionCode(""), 0);
}

// Each expected death message is the text of the failed check: a second binding of slot 0, a slot
// index of 26 (slots run from 0 to 25), and reading the result of a failed evaluation.
TEST(CalcExpressionDeathTest, BindsASlotOnce) {
    R_CalcValue v;
    R_CalcExpression e("@A");
    e.setVariable(0, &v);
    EXPECT_DEATH(e.setVariable(0, &v), "!variable\\[pos\\]");
    EXPECT_DEATH(e.setVariable(26, &v), "pos < R_varCount");
    R_CalcExpression bad("1+");
    EXPECT_FALSE(bad.evaluate());
    EXPECT_DEATH(bad.getResult(), "!error");
}
