// Robustness of the expression evaluator: random and mutated formula texts
// must evaluate or fail cleanly, never crash, hang or recurse without bound
// (the suite also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "calc_test_util.h"
#include "r_calcexpression.h"

namespace {

const char* const kSeeds[] = {
    "@A<-2&$M",        "1+2*3",     "(@A-@B)/@C>=1E-5", "ABS(@A)^0.5|!?@B", "@A=>@B<>3",
    "PSD(@A)+SDP(@B)", "-(-(-@C))", "LN(@A*PI)",        "$A>2&$F",          "@A>@B=>@C<=@B",
};
const char kAlphabet[] = "@ABCZ$MFAI0123456789.E+-*/^<>=&|!?()PISNEXLOGDQ \x01\xff";

std::string mutate(std::string s, std::mt19937& rng) {
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> ch(0, sizeof kAlphabet - 2);
    int edits = 1 + int(rng() % 4);
    for (int k = 0; k < edits; ++k) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
            case 0: s.insert(at, 1, kAlphabet[ch(rng)]); break;
            case 1:
                if (at < s.size()) s.erase(at, 1);
                break;
            case 2:
                if (at < s.size()) s[at] = kAlphabet[ch(rng)];
                break;
            default: s.insert(at, s.substr(0, at)); break;  // duplicate a prefix
        }
    }
    return s;
}

bool evaluate(const std::string& text) {
    static const R_CalcValue a = calc_test::ys({1.0, {}, 3.0});
    static const R_CalcValue b = calc_test::scalar(0);
    static const R_CalcValue c = calc_test::ys({{}, 2.0});
    static const R_CalcValue z;
    R_CalcExpression e(text);
    e.setVariable(0, &a);
    e.setVariable(1, &b);
    e.setVariable(2, &c);
    e.setVariable(25, &z);
    e.setContext(1, R_Number(3.0));
    if (!e.evaluate()) return false;
    const R_CalcValue& v = e.getResult();
    // Whatever is defined is a finite number.
    if (v.isScalar()) {
        EXPECT_TRUE(std::isfinite(v.getScalar().get())) << text;
    }
    return true;
}

}  // namespace

TEST(CalcExpressionFuzz, MutatedFormulasEvaluateOrFailCleanly) {
    std::mt19937 rng(20020);
    int evaluated = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = kSeeds[round % (sizeof kSeeds / sizeof kSeeds[0])];
        for (int depth = int(rng() % 3); depth >= 0; --depth) text = mutate(text, rng);
        if (evaluate(text)) ++evaluated;
    }
    // The mutations leave a fair share of well-formed texts.
    EXPECT_GT(evaluated, 0);
}

TEST(CalcExpressionFuzz, RandomTextsEvaluateOrFailCleanly) {
    std::mt19937 rng(1250);
    std::uniform_int_distribution<int> ch(0, sizeof kAlphabet - 2);
    for (int round = 0; round < 20000; ++round) {
        std::string text(rng() % 40, ' ');
        for (char& c : text) c = kAlphabet[ch(rng)];
        evaluate(text);
    }
}

TEST(CalcExpressionFuzz, AllSeedsAreWellFormed) {
    for (const char* seed : kSeeds) EXPECT_TRUE(evaluate(seed)) << seed;
}
