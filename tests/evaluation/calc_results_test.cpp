// Evaluation of equations for a child over a small knowledge base
// (tests/data/knowledge/calc_kb.xml): raw values of variables, methods against
// the growth references, calculated variables, pair selection and failures.
// Expected clinical values are computed here from the reference lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calc_test_util.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_calcresults.h"
#include "r_calcvalue.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_evaluationcache.h"
#include "r_file.h"
#include "r_integer.h"
#include "r_probability.h"
#include "r_proband.h"
#include "r_string.h"
#include "r_xmlerrorreporter.h"
#include "r_testdata.h"

using calc_test::Cell;
using calc_test::describe;

namespace {

class QuietReporter : public R_XMLErrorReporter {
public:
    void report(std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
};

std::string fmt(double x) { return R_Number(x).format(); }

std::string listText(const std::vector<Cell>& ys) {
    std::string s = "[";
    for (size_t i = 0; i < ys.size(); ++i) {
        if (i) s += ",";
        s += ys[i] ? fmt(*ys[i]) : "?";
    }
    return s + "]";
}

// The SD score on an "sd" line interpolated linearly between two lines.
double lineSd(double x, double x0, double m0, double s0, double x1, double m1, double s1, double value) {
    double t = (x - x0) / (x1 - x0);
    double m = m0 + t * (m1 - m0);
    double s = s0 + t * (s1 - s0);
    return (value - m) / s;
}

// Height reference for boys, 0 to 3.5 years: lines at 0 (50, 2), 2 (86, 3), 4 (102, 4).
double heightSd(double age, double h) {
    return age <= 2 ? lineSd(age, 0, 50, 2, 2, 86, 3, h) : lineSd(age, 2, 86, 3, 4, 102, 4, h);
}
// BMI reference for boys, all ages: lines at 0 (14, 1.5) and 10 (17, 2).
double bmiSd(double age, double bmi) { return lineSd(age, 0, 14, 1.5, 10, 17, 2, bmi); }

double bmi(double w, double h) { return w / std::pow(h / 100, 2); }

// The sample standard deviation and the least-squares slope as the methods
// define them: sqrt((Sy2 - (Sy/n) Sy) / (n - 1)) and
// (Sxy - Sx Sy / n) / (Sxx - Sx Sx / n).
double stdev(const std::vector<double>& y) {
    double n = double(y.size()), sy = 0, syy = 0;
    for (double v : y) sy += v, syy += v * v;
    return std::sqrt((syy - (sy / n) * sy) / (n - 1));
}
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    double n = double(x.size()), sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxy += x[i] * y[i], sxx += x[i] * x[i];
    return (sxy - sx * sy / n) / (sxx - sx * sx / n);
}

// An equation without slots whose translated texts are given as they are
// stored (the binary form), so that any count of texts can be had.
std::unique_ptr<R_Equation> storedEquation(const std::vector<const char*>& texts) {
    R_BufferOutputStream out;
    out.putByte(R_Equation::kTypeCode);
    out.putByte(1);
    R_Integer(0).write(out);
    R_Integer(static_cast<int>(texts.size())).write(out);
    for (const char* text : texts) R_String(text).write(out);
    auto eq = std::make_unique<R_Equation>();
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    eq->ReadBinary(in, ok);
    EXPECT_TRUE(ok && eq->IsOk());
    return eq;
}

}  // namespace

class CalcResults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file_ = new R_File();
        std::string path = testDataPath("knowledge/calc_kb.xml");
        QuietReporter reporter;
        ASSERT_TRUE(file_->LoadXML(path.c_str(), &reporter))
            << (reporter.messages.empty() ? "" : reporter.messages[0]);
    }
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }

    // A boy measured at 1, 2, 3 and 4 years; the visit at 2 years has a weight
    // but no height. Stage I at 1 year and II at 4 years; birth weight 3900 g.
    void SetUp() override {
        child_ = std::make_unique<R_Proband>(*file_);
        child_->setSex(0);
        const double heights[] = {75, NAN, 95, 102};
        const double weights[] = {10, 12, 14, 16};
        for (int i = 0; i < 4; ++i) {
            int r = child_->addRecord(R_Number(1.0 + i), R_Date());
            ASSERT_EQ(r, i);
            if (!std::isnan(heights[i])) child_->setFollowedValue(r, "HEIGHT", R_Number(heights[i]));
            child_->setFollowedValue(r, "WEIGHT", R_Number(weights[i]));
        }
        child_->setFollowedValue(0, "STAGE", R_Number(1.0));
        child_->setFollowedValue(3, "STAGE", R_Number(2.0));
        child_->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3900.0));
    }

    // The value of a single-method formula in source form; "!" when the
    // evaluation fails.
    std::string eval(const R_Proband& p, const char* source, int visit = -1, R_Number age = R_Number(4.5)) {
        R_Equation eq;
        if (!eq.LoadText(source, file_->getStatistics())) return "untranslatable";
        R_CalcResults results(eq);
        if (!results.evaluate(*file_, p, age, visit, 0)) return "!";
        return describe(results.values());
    }
    std::string eval(const char* source, int visit = -1) { return eval(*child_, source, visit); }

    // The value of an equation of "compute" elements; "!" when it fails.
    std::string evalPairs(const R_Proband& p, const char* xml) {
        R_Equation eq;
        QuietReporter reporter;
        if (!eq.LoadXML(xml, file_->getStatistics(), &reporter)) return "unloadable";
        R_CalcResults results(eq);
        if (!results.evaluate(*file_, p, R_Number(4.5), -1, 0)) return "!";
        return describe(results.values());
    }

    static R_File* file_;
    std::unique_ptr<R_Proband> child_;
};

R_File* CalcResults::file_ = nullptr;

TEST_F(CalcResults, EvaluatesTheFormulaTableForTheFixtureChild) {
    const double b0 = bmi(10, 75), b2 = bmi(14, 95), b3 = bmi(16, 102);
    struct Case {
        const char* formula;
        int visit;
        std::string want;
    } cases[] = {
        // Raw values and plain arithmetic over lists.
        {"HEIGHT", -1, "[75,?,95,102]"},
        {"HEIGHT / 100", -1, listText({0.75, {}, 0.95, 1.02})},
        {"WEIGHT - HEIGHT:NOW", 2, "[?,?,-81,?]"},
        {"BIRTH_WEIGHT", -1, "3900"},
        {"BIRTH_KG", -1, "3.9"},
        {"AGE_TODAY", -1, "4.5"},
        {"BMI", -1, listText({b0, {}, b2, b3})},
        // Visits relative to the current record, at both ends.
        {"HEIGHT:PREV", 0, "?"},
        {"HEIGHT:PREV", 2, "[75,?,?,?]"},
        {"HEIGHT:PREV", 1, "[75,?,?,?]"},
        {"HEIGHT:NEXT", 3, "?"},
        {"HEIGHT:NEXT", 0, "[?,?,95,?]"},
        {"HEIGHT:NOW", 1, "?"},
        {"HEIGHT:NOW", 3, "[?,?,?,102]"},
        {"HEIGHT:NOW", -1, "?"},
        {"HEIGHT:X_WINDOW[1]", 2, "[?,?,95,102]"},
        {"HEIGHT:AGE_WINDOW[2]", 0, "[75,?,95,?]"},
        {"HEIGHT:AGE_WINDOW[2]", 1, "?"},
        // First and last: complete items against records.
        {"HEIGHT:FIRST_DEFINED[2]", -1, "[75,?,95,?]"},
        {"HEIGHT:FIRST_VISIT[2]", -1, "[75,?,?,?]"},
        {"HEIGHT:LAST_DEFINED", -1, "[?,?,?,102]"},
        {"HEIGHT:LAST_VISIT[3]", -1, "[?,?,95,102]"},
        {"HEIGHT:FIRST_VISIT", -1, "[75,?,?,?]"},
        {"HEIGHT:FIRST_VISIT:N", -1, "1"},
        {"HEIGHT:LAST_VISIT[3]:N", -1, "2"},
        // Thresholds.
        {"HEIGHT:ABOVE[95]", -1, "[?,?,?,102]"},
        {"HEIGHT:ABOVEOR[95]", -1, "[?,?,95,102]"},
        {"HEIGHT:AGE_BELOW[3]", -1, "[75,?,?,?]"},
        {"HEIGHT:X_ABOVEOR[3]", -1, "[?,?,95,102]"},
        {"WEIGHT:BELOWOR[12]", -1, "[10,12,?,?]"},
        // Reductions.
        {"HEIGHT:N", -1, "3"},
        {"WEIGHT:N", -1, "4"},
        {"HEIGHT:AVG", -1, fmt((75.0 + 95 + 102) / 3)},
        {"HEIGHT:STDEV", -1, fmt(stdev({75, 95, 102}))},
        {"HEIGHT:SLOPE", -1, fmt(slope({1, 3, 4}, {75, 95, 102}))},
        {"HEIGHT:LAST_DEFINED:SLOPE", -1, "?"},
        {"HEIGHT:DEFINED", -1, "[1,0,1,1]"},
        {"HEIGHT:LAST_DEFINED:DEFINED", -1, "[?,?,?,1]"},
        {"HEIGHT:NOW:IS_POINT", 0, "1"},
        {"HEIGHT:IS_LAST_VISIT", -1, "1"},
        {"HEIGHT:AGE", -1, "[1,?,3,4]"},
        // SD and percentile against the references; the visit at 4 years is
        // outside the height reference's age range.
        {"HEIGHT:SD", -1, listText({heightSd(1, 75), {}, heightSd(3, 95), {}})},
        {"HEIGHT:SD:LAST_DEFINED", -1, listText({{}, {}, heightSd(3, 95), {}})},
        {"HEIGHT:LAST_DEFINED:SD", -1, "?"},
        {"HEIGHT:SD:N", -1, "2"},
        {"BMI:SD:LAST_DEFINED", -1, listText({{}, {}, {}, bmiSd(4, b3)})},
        {"BMI:SD", -1, listText({bmiSd(1, b0), {}, bmiSd(3, b2), bmiSd(4, b3)})},
        {"HEIGHT:VAL_BY_P[50]", -1, listText({68, {}, 94, {}})},
        {"BIRTH_WEIGHT:SD", -1, "1"},
        {"BIRTH_WEIGHT:P", -1, fmt(100 * 0.841344746)},
        {"WEIGHT:SD", -1, "?"},
        // A list variable's SD keeps the item's value in x; others keep x.
        {"STAGE:SD", -1,
         listText({lineSd(1, 0, 1, 1, 10, 3, 1, 1), {}, {}, lineSd(4, 0, 1, 1, 10, 3, 1, 2)})},
        {"STAGE:SD:X", -1, "[1,?,?,2]"},
        {"HEIGHT:SD:X", -1, "[1,?,3,?]"},
        {"BIRTH_KG:SD", -1, "?"},
        // A record-relative calculated variable: one evaluation per record.
        {"VELOCITY", -1, "[?,?,10,7]"},
        {"VELOCITY:AVG", -1, "8.5"},
        // Conditions as values.
        {"HEIGHT:SD:LAST_DEFINED > 0 AND MALE", -1, "[?,?,1,?]"},
        {"FEMALE OR IS_PROBAND", -1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formula << " at " << c.visit);
        EXPECT_EQ(eval(c.formula, c.visit), c.want);
    }
    // Within a request the results are kept: computed once, then copied; each
    // formula is a new equation in the same place, and must not get the
    // result of the one before.
    R_EvaluationCache::Scope request;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.formula << " at " << c.visit << " within a request, pass " << pass);
            EXPECT_EQ(eval(c.formula, c.visit), c.want);
        }
    }
}

// A change of the child within a request is seen by the next evaluation.
TEST_F(CalcResults, EveryChangeOfTheChildWithinARequestIsSeen) {
    R_EvaluationCache::Scope request;
    R_Equation last, count, birth;
    ASSERT_TRUE(last.LoadText("HEIGHT:LAST_DEFINED:AVG", file_->getStatistics()));
    ASSERT_TRUE(count.LoadText("WEIGHT:N", file_->getStatistics()));
    ASSERT_TRUE(birth.LoadText("BIRTH_KG", file_->getStatistics()));
    auto value = [this](const R_Equation& eq) {
        R_CalcResults results(eq);
        return results.evaluate(*file_, *child_, R_Number(4.5), -1, 0) ? describe(results.values()) : "!";
    };
    EXPECT_EQ(value(last), "102");
    EXPECT_EQ(value(count), "4");
    EXPECT_EQ(value(birth), "3.9");
    child_->setFollowedValue(3, "HEIGHT", R_Number(104));
    EXPECT_EQ(value(last), "104");
    child_->removeRecord(0);
    EXPECT_EQ(value(count), "3");
    child_->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
    EXPECT_EQ(value(birth), "3.5");
    child_->setSex(2);  // unknown: every slot value is undefined
    EXPECT_EQ(value(last), "?");
}

// Within a request a result is shared between depths: at every depth, in any
// order, each formula gives what it gives computed alone, success or failure
// by the nesting limit alike.
TEST_F(CalcResults, KeptResultsAnswerAtEveryDepthAsAComputationWould) {
    const char* formulas[] = {"BIRTH_KG", "VELOCITY:AVG", "BMI:SD", "HEIGHT:SD:PREV", "LOOP", "BIRTH_KG + VELOCITY"};
    constexpr int kDepths = R_CalcResults::kMaxDepth + 2;
    auto value = [this](R_Equation& eq, int depth) {
        R_CalcResults results(eq);
        return results.evaluate(*file_, *child_, R_Number(4.5), 2, depth) ? describe(results.values()) : "!";
    };
    std::vector<std::unique_ptr<R_Equation>> equations;
    std::vector<std::vector<std::string>> alone;
    for (const char* f : formulas) {
        equations.push_back(std::make_unique<R_Equation>());
        ASSERT_TRUE(equations.back()->LoadText(f, file_->getStatistics())) << f;
        alone.emplace_back();
        for (int d = 0; d < kDepths; ++d) alone.back().push_back(value(*equations.back(), d));
    }
    ASSERT_NE(alone[0][0], "!");
    ASSERT_EQ(alone[0][kDepths - 1], "!");
    for (bool deepestFirst : {false, true}) {
        R_EvaluationCache::Scope request;
        for (int k = 0; k < kDepths; ++k) {
            int d = deepestFirst ? kDepths - 1 - k : k;
            for (size_t i = 0; i < equations.size(); ++i) {
                SCOPED_TRACE(testing::Message() << formulas[i] << " at depth " << d << (deepestFirst ? " (deepest first)" : ""));
                EXPECT_EQ(value(*equations[i], d), alone[i][static_cast<size_t>(d)]);
            }
        }
    }
}

TEST_F(CalcResults, PercentileOfAFollowedVariableConvertsItsSdScores) {
    R_Number first(heightSd(1, 75)), third(heightSd(3, 95));
    R_Probability::sdToPercentile(first);
    R_Probability::sdToPercentile(third);
    EXPECT_EQ(eval("HEIGHT:P"), listText({first.get(), {}, third.get(), {}}));
    EXPECT_EQ(eval("HEIGHT:P:FIRST_DEFINED"), listText({first.get(), {}, {}, {}}));
}

TEST_F(CalcResults, ChoosesTheFirstPairWhoseConditionHolds) {
    struct Case {
        const char* id;
        const char* xml;
        const char* want;
    } cases[] = {
        {"only pair ALL", "<compute if=\"ALL\">1</compute>", "1"},
        {"missing if is ALL", "<compute>HEIGHT:N</compute>", "3"},
        {"second pair", "<compute if=\"0\">1</compute><compute if=\"MALE\">2</compute>", "2"},
        {"first true wins", "<compute if=\"1\">1</compute><compute if=\"1\">2</compute>", "1"},
        {"all false", "<compute if=\"FEMALE\">1</compute><compute if=\"HEIGHT:N GT 5\">2</compute>", "?"},
        {"undefined condition is false", "<compute if=\"HEIGHT:NOW\">1</compute>", "?"},
        {"list condition with one item",
         "<compute if=\"HEIGHT:LAST_DEFINED GT 100\">HEIGHT:LAST_DEFINED</compute>", "[?,?,?,102]"},
        {"list condition with two items is false", "<compute if=\"HEIGHT:LAST_DEFINED[2] GT 90\">1</compute>",
         "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(evalPairs(*child_, c.xml), c.want);
    }
}

TEST_F(CalcResults, FailsOnAnUnpairedLastConditionOnlyWhenItIsReached) {
    // Condition, method, and a condition without its method.
    auto falseFirst = storedEquation({"0", "7", "1"});
    R_CalcResults failing(*falseFirst);
    EXPECT_FALSE(failing.evaluate(*file_, *child_, R_Number(4.5), -1, 0));
    EXPECT_FALSE(failing.values().isDefined());
    auto trueFirst = storedEquation({"1", "7", "1"});
    R_CalcResults succeeding(*trueFirst);
    ASSERT_TRUE(succeeding.evaluate(*file_, *child_, R_Number(4.5), -1, 0));
    EXPECT_EQ(describe(succeeding.values()), "7");
}

TEST_F(CalcResults, FailsOnAMalformedConditionOrMethod) {
    for (auto [condition, method] : {std::pair{"1)", "1"}, std::pair{"1", "2+"}, std::pair{"@A", "1"}}) {
        SCOPED_TRACE(std::string(condition) + " / " + method);
        auto eq = storedEquation({condition, method});
        R_CalcResults results(*eq);
        EXPECT_FALSE(results.evaluate(*file_, *child_, R_Number(4.5), -1, 0));
        EXPECT_FALSE(results.values().isDefined());
    }
}

TEST_F(CalcResults, FailsCleanlyOnASelfReferentialVariable) {
    EXPECT_EQ(eval("LOOP"), "!");
    EXPECT_EQ(eval("LOOP:N"), "!");
    EXPECT_EQ(evalPairs(*child_, "<compute if=\"LOOP\">1</compute>"), "!");
}

TEST_F(CalcResults, GivesUndefinedSlotsForAChildOfUnknownSex) {
    R_Proband unknown(*file_);
    unknown.setSex(2);
    int r = unknown.addRecord(R_Number(1.0), R_Date());
    unknown.setFollowedValue(r, "HEIGHT", R_Number(75.0));
    EXPECT_EQ(eval(unknown, "HEIGHT"), "?");
    EXPECT_EQ(eval(unknown, "HEIGHT:SD"), "?");
    EXPECT_EQ(eval(unknown, "HEIGHT:DEFINED"), "0");
    // In a method the context is unset: MALE, FEMALE and IS_PROBAND are 0 and
    // AGE_TODAY is undefined.
    EXPECT_EQ(eval(unknown, "MALE + FEMALE + IS_PROBAND"), "0");
    EXPECT_EQ(eval(unknown, "AGE_TODAY"), "?");
    // A condition sees the context: MALE is false, IS_PROBAND is true.
    EXPECT_EQ(evalPairs(unknown, "<compute if=\"MALE\">1</compute>"), "?");
    EXPECT_EQ(evalPairs(unknown, "<compute if=\"IS_PROBAND\">2</compute>"), "2");
    EXPECT_EQ(evalPairs(unknown, "<compute if=\"AGE_TODAY GT 4\">3</compute>"), "3");
}

TEST_F(CalcResults, GivesAnUndefinedFollowedValueForAChildWithoutRecords) {
    R_Proband empty(*file_);
    empty.setSex(1);
    EXPECT_EQ(eval(empty, "HEIGHT"), "?");
    EXPECT_EQ(eval(empty, "HEIGHT:N"), "0");
    EXPECT_EQ(eval(empty, "BMI:SD:LAST_DEFINED"), "?");
}

TEST_F(CalcResults, KnowsWhichEquationsDependOnTheVisit) {
    struct Case {
        const char* formula;
        bool depends;
    } cases[] = {
        {"HEIGHT:SD", false},           {"HEIGHT:PREV", true},
        {"HEIGHT:SD:NEXT", true},       {"HEIGHT:NOW", true},
        {"HEIGHT:X_WINDOW[1]", true},   {"HEIGHT:AGE_WINDOW[1]", true},
        {"HEIGHT + WEIGHT", false},     {"1", false},
        {"HEIGHT:LAST_DEFINED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        R_Equation eq;
        ASSERT_TRUE(eq.LoadText(c.formula, file_->getStatistics()));
        EXPECT_EQ(R_CalcResults(eq).dependsOnVisit(), c.depends);
    }
}

TEST_F(CalcResults, FailsDeeperThanTheNestingLimit) {
    R_Equation eq;
    ASSERT_TRUE(eq.LoadText("1", file_->getStatistics()));
    R_CalcResults results(eq);
    EXPECT_TRUE(results.evaluate(*file_, *child_, R_Number(), -1, R_CalcResults::kMaxDepth));
    EXPECT_FALSE(results.evaluate(*file_, *child_, R_Number(), -1, R_CalcResults::kMaxDepth + 1));
    EXPECT_FALSE(results.values().isDefined());
}
