// Robustness of the expression evaluator: random and mutated formula texts
// must evaluate or fail cleanly, never crash, hang or recurse without bound
// (the suite also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

// The value as text: its kind, then its scalar or every item's x and y.
std::string describe(const R_CalcValue& v) {
    std::string out = std::to_string(v.getKind());
    if (v.isScalar()) out += ":" + v.getScalar().format();
    for (int i = 0; i < v.getN(); ++i)
        out += ";" + v.getItem(i).x.format() + "," + v.getItem(i).y.format();
    return out;
}

// Evaluates text with the test's variables; the value as text, or nothing
// when the evaluation failed.
std::optional<std::string> evaluateOnce(const std::string& text) {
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
    if (!e.evaluate()) return std::nullopt;
    const R_CalcValue& v = e.getResult();
    // A defined value is a finite number, or a list of items with finite y.
    if (v.isScalar()) {
        EXPECT_TRUE(std::isfinite(v.getScalar().get())) << text;
    }
    for (int i = 0; i < v.getN(); ++i) {
        const R_Number& y = v.getItem(i).y;
        if (y.isDefined()) {
            EXPECT_TRUE(std::isfinite(y.get())) << text;
        }
    }
    return describe(v);
}

// Evaluates text twice, each time afresh: the outcome does not depend on
// anything but the text. True when it evaluated.
bool evaluate(const std::string& text) {
    std::optional<std::string> first = evaluateOnce(text);
    EXPECT_EQ(first, evaluateOnce(text)) << text;
    return first.has_value();
}

// A text that no evaluation may accept: brackets that do not pair, or a
// character that no formula holds.
bool plainlyMalformed(const std::string& text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return true;
        if (c == ' ' || c == '\x01' || c == '\xff') return true;
    }
    return depth != 0;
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
    int evaluated = 0, failed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text(rng() % 40, ' ');
        for (char& c : text) c = kAlphabet[ch(rng)];
        bool ok = evaluate(text);
        if (plainlyMalformed(text)) {
            EXPECT_FALSE(ok) << text;
        }
        ++(ok ? evaluated : failed);
    }
    // Both outcomes are met, so both paths were walked.
    EXPECT_GT(evaluated, 0);
    EXPECT_GT(failed, 0);
}

TEST(CalcExpressionFuzz, AllSeedsAreWellFormed) {
    for (const char* seed : kSeeds) EXPECT_TRUE(evaluate(seed)) << seed;
}
