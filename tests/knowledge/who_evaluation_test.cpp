// SD scores of the bundled knowledge base through the system's own evaluation
// (HEIGHT:SD, WEIGHT:SD, BMI:SD, HEAD_CIRC:SD for a child's visits) against the
// LMS method computed here from the literal rows of the WHO tables
// (content/data/who), for boys and girls from birth to 19 years, both sides of
// the joins at 24 and 61 months, and ages beyond the references.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "ignored_texts.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_refdata.h"
#include "r_reference.h"
#include "r_variable.h"

namespace {

constexpr double kDaysPerYear = 365.25;

struct Lms {
    double l = 0, m = 0, s = 0;
    // The measurement at SD score z: the LMS curve within +-3 SD; for a
    // skewed variable (weight, BMI) beyond +-3 SD WHO continues it linearly
    // with the distance between the 2 and 3 SD values.
    double valueAt(double z, bool whoRule) const {
        auto curve = [&](double zz) {
            return l == 0 ? m * std::exp(s * zz) : m * std::pow(1 + l * s * zz, 1 / l);
        };
        if (whoRule && z > 3) return curve(3) + (z - 3) * (curve(3) - curve(2));
        if (whoRule && z < -3) return curve(-3) + (z + 3) * (curve(-2) - curve(-3));
        return curve(z);
    }
};

// One WHO table: (sex, age in the table's unit) -> L, M, S, read literally.
class WhoTable {
public:
    explicit WhoTable(const std::string& name) {
        std::ifstream in(std::string(PELAM_WHO_DIR) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        std::string line;
        std::getline(in, line);  // header: sex age l m s [loh]
        while (std::getline(in, line)) {
            std::istringstream cells(line);
            std::string sex, age, l, m, s;
            if (!std::getline(cells, sex, '\t') || !std::getline(cells, age, '\t') ||
                !std::getline(cells, l, '\t') || !std::getline(cells, m, '\t') ||
                !std::getline(cells, s, '\t'))
                continue;
            rows_[{R_Number(sex).getInt(), R_Number(age).getInt()}] = {R_Number(l).get(), R_Number(m).get(),
                                                                       R_Number(s).get()};
        }
        EXPECT_GT(rows_.size(), 100u) << name;
    }
    // sex 1 boys, 2 girls.
    Lms row(int sex, int age) const {
        auto it = rows_.find({sex, age});
        EXPECT_NE(it, rows_.end()) << "no row for sex " << sex << " age " << age;
        return it == rows_.end() ? Lms{} : it->second;
    }

private:
    std::map<std::pair<int, int>, Lms> rows_;
};

// An age of the table of visits: whole days (WHO 2006 standards) or whole
// months (WHO 2007 reference); 60.5 months lies between the two, where the
// references interpolate between the last daily row and the 61-month row.
struct Age {
    enum Unit { kDays, kMonths } unit;
    double n;
    double years() const { return unit == kDays ? n / kDaysPerYear : n / 12; }
    std::string text() const { return R_Number(n).format() + (unit == kDays ? " days" : " months"); }
};

const Age kAges[] = {
    {Age::kDays, 0},      {Age::kDays, 1},     {Age::kDays, 14},    {Age::kDays, 45},
    {Age::kDays, 100},    {Age::kDays, 200},   {Age::kDays, 365},   {Age::kDays, 500},
    {Age::kDays, 700},    {Age::kDays, 730},  // last lying length, just under 24 months
    {Age::kDays, 731},                        // first standing height
    {Age::kDays, 760},    {Age::kDays, 1000},  {Age::kDays, 1400},  {Age::kDays, 1800},
    {Age::kDays, 1826},  // last daily row
    {Age::kMonths, 60.5}, {Age::kMonths, 61},  {Age::kMonths, 62},  {Age::kMonths, 72},
    {Age::kMonths, 100},  {Age::kMonths, 119}, {Age::kMonths, 120}, {Age::kMonths, 121},
    {Age::kMonths, 150},  {Age::kMonths, 200}, {Age::kMonths, 227}, {Age::kMonths, 228},
    {Age::kMonths, 229},  {Age::kMonths, 234},
};

// One variable's reference: the daily table up to 1826 days, the monthly one
// from 61 months to its last month (0: none); an age beyond gives no score.
struct Measure {
    const char* id;
    const char* daily;
    const char* monthly;
    int lastMonth;
    bool skewed;  // weight and BMI: L != 1 and WHO's rule beyond +-3 SD
};
const Measure kMeasures[] = {
    {"HEIGHT", "lenanthro.txt", "hfawho2007.txt", 228, false},
    {"WEIGHT", "weianthro.txt", "wfawho2007.txt", 120, true},
    {"BMI", "bmianthro.txt", "bfawho2007.txt", 228, true},
    {"HEAD_CIRC", "hcanthro.txt", nullptr, 0, false},
};

// SD scores of the table of visits: whole, between whole ones, beyond +-3.
const double kScores[] = {-5,   -4,  -3.5, -3,  -2.75, -2.5, -2,   -1.5, -1,  -0.5, -0.25, 0,
                          0.25, 0.5, 1,    1.5, 2,     2.5,  2.75, 3,    3.5, 4,    5};

class WhoEvaluation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file = new R_File(&kbtest::IgnoredTexts::instance());
        R_A_ErrorReporter reporter;
        std::string path = std::string(PELAM_CONTENT_DIR) + "/advisor.xml";
        ASSERT_TRUE(file->LoadXML(path, &reporter)) << reporter.getText();
    }
    // A base that did not load fails each test rather than skipping it.
    void SetUp() override { ASSERT_TRUE(file && file->isOk()); }
    static void TearDownTestSuite() {
        delete file;
        file = nullptr;
    }

    // The LMS parameters of measure m for sex (1 boys, 2 girls) at age; false
    // when the reference ends before the age.
    static bool lmsAt(const Measure& m, const std::map<std::string, WhoTable>& tables, int sex,
                      const Age& age, Lms& out) {
        const WhoTable& daily = tables.at(m.daily);
        if (age.unit == Age::kDays) {
            out = daily.row(sex, static_cast<int>(age.n));
            return true;
        }
        if (!m.monthly) return false;
        const WhoTable& monthly = tables.at(m.monthly);
        if (age.n > m.lastMonth) return false;
        if (age.n >= 61) {
            out = monthly.row(sex, static_cast<int>(age.n));
            return true;
        }
        // Between the last daily row and the 61-month row: L, M and S linearly.
        Lms a = daily.row(sex, 1826), b = monthly.row(sex, 61);
        double xa = 1826 / kDaysPerYear, xb = 61 / 12.0, t = (age.years() - xa) / (xb - xa);
        out = {a.l + t * (b.l - a.l), a.m + t * (b.m - a.m), a.s + t * (b.s - a.s)};
        return true;
    }

    static R_File* file;
};
R_File* WhoEvaluation::file = nullptr;

// The SD scores that the evaluation gives for equation over the child's visits,
// in visit order (undefined for a visit without a score).
std::vector<R_Number> evaluate(const R_File& file, const R_Proband& child, const char* formula) {
    R_Equation eq;
    EXPECT_TRUE(eq.LoadText(formula, file.getStatistics())) << formula;
    R_CalcResults results(eq);
    EXPECT_TRUE(results.evaluate(file, child, R_Number(), -1, 0)) << formula;
    std::vector<R_Number> out(static_cast<size_t>(child.getRecordCount()));
    const R_CalcValue& v = results.values();
    EXPECT_FALSE(v.isScalar()) << formula;
    for (int i = 0; i < v.getN() && i < child.getRecordCount(); ++i)
        if (v.getItem(i).isComplete()) out[static_cast<size_t>(i)] = v.getItem(i).y;
    return out;
}

// Largest difference of one kind of comparison, with where it happened.
// Largest difference of one kind of comparison relative to its limit, with
// where it happened.
struct Worst {
    double ratio = 0, diff = 0, limit = 0;
    std::string where;
    int count = 0;
    void note(double d, double allowed, const std::string& at) {
        ++count;
        if (d / allowed > ratio) ratio = d / allowed, diff = d, limit = allowed, where = at;
    }
};

}  // namespace

// The largest difference allowed. The references hold lines at chosen ages and
// interpolate between them; the lines are chosen so that no SD score moves by
// more than 0.005 (from -5 to +5 for "sd" lines, from -3 to +3 for percentile
// lines); beyond +-3 the percentile lines extrapolate from their two outer
// nodes (WHO's rule), each node off by up to 0.005.
double allowed(const Measure& m, double z) {
    double beyond = std::fabs(z) - 3;
    if (!m.skewed) return 0.005;
    if (beyond > 0) return 0.005 + 0.01 * beyond;
    return z == std::floor(z) ? 0.005 : 0.1;
}

TEST_F(WhoEvaluation, SdScoresAgreeWithTheLmsMethodAndAreUndefinedBeyondTheReferences) {
    std::map<std::string, WhoTable> tables;
    for (const Measure& m : kMeasures) {
        tables.emplace(m.daily, WhoTable(m.daily));
        if (m.monthly) tables.emplace(m.monthly, WhoTable(m.monthly));
    }
    // Per measure and kind of score (whole, between, beyond 3): the largest
    // difference relative to what is allowed there.
    std::map<std::string, Worst> worst;
    int undefinedChecked = 0;
    for (int sex = 1; sex <= 2; ++sex) {
        for (double z : kScores) {
            // One child per score: every visit measured at that score. BMI
            // comes from weight and height, so a second child has a height
            // of 100 cm and the BMI's value as weight.
            R_Proband child(*file), bmiChild(*file);
            child.setSex(sex - 1);
            bmiChild.setSex(sex - 1);
            for (const Age& age : kAges) {
                int r = child.addRecord(R_Number(age.years()), R_Date());
                ASSERT_EQ(bmiChild.addRecord(R_Number(age.years()), R_Date()), r);
                ASSERT_EQ(r, static_cast<int>(&age - kAges)) << age.text();
                for (const Measure& m : kMeasures) {
                    Lms lms;
                    bool known = lmsAt(m, tables, sex, age, lms);
                    // Beyond the reference any plausible value does.
                    double value = known                        ? lms.valueAt(z, m.skewed)
                                   : std::string(m.id) == "BMI" ? 16.0
                                                                : 50.0;
                    if (std::string(m.id) == "BMI") {
                        bmiChild.setFollowedValue(r, "HEIGHT", R_Number(100.0));
                        bmiChild.setFollowedValue(r, "WEIGHT", R_Number(value));
                    } else {
                        child.setFollowedValue(r, m.id, R_Number(value));
                    }
                }
            }
            for (const Measure& m : kMeasures) {
                std::string formula = std::string(m.id) + ":SD";
                bool bmi = std::string(m.id) == "BMI";
                std::vector<R_Number> sds = evaluate(*file, bmi ? bmiChild : child, formula.c_str());
                for (const Age& age : kAges) {
                    const R_Number& sd = sds[static_cast<size_t>(&age - kAges)];
                    std::string at = std::string(m.id) + (sex == 1 ? " boys " : " girls ") + age.text() +
                                     " z " + R_Number(z).format();
                    Lms lms;
                    if (!lmsAt(m, tables, sex, age, lms)) {
                        EXPECT_FALSE(sd.isDefined()) << at << ": beyond the reference, yet " << sd.format();
                        ++undefinedChecked;
                    } else if (!sd.isDefined()) {
                        ADD_FAILURE() << at << ": no SD score";
                    } else {
                        const char* kind = std::fabs(z) > 3     ? "beyond 3"
                                           : z == std::floor(z) ? "whole"
                                                                : "between";
                        worst[std::string(m.id) + " " + kind].note(std::fabs(sd.get() - z), allowed(m, z),
                                                                   at + " gives " + sd.format());
                    }
                }
            }
        }
    }
    EXPECT_GT(undefinedChecked, 100);
    for (auto& [key, w] : worst) {
        SCOPED_TRACE(key);
        EXPECT_GT(w.count, 100);
        EXPECT_LE(w.ratio, 1.0) << "largest difference " << w.diff << " (allowed " << w.limit << ") at "
                                << w.where;
    }
}

TEST_F(WhoEvaluation, WeightAndBmiScoresAreExactAtWholeScoresOnTheStoredLines) {
    // At the ages of the stored lines the node values are the LMS values of
    // the table row, stored with 6 significant digits (the file's number
    // form), which alone moves a score by up to about 1e-4.
    struct Source {
        const char* id;
        const char* daily;
        const char* monthly;
    } sources[] = {{"WEIGHT", "weianthro.txt", "wfawho2007.txt"}, {"BMI", "bmianthro.txt", "bfawho2007.txt"}};
    for (const Source& src : sources) {
        WhoTable daily(src.daily), monthly(src.monthly);
        int var = file->getStatistics().findVar(src.id);
        ASSERT_GE(var, 0);
        for (int sex = 1; sex <= 2; ++sex) {
            int ref = file->findReference(sex - 1, R_Number(1.0), file->getVariable(var).getXYRef());
            ASSERT_GE(ref, 0);
            const R_RefData& data = file->getReference(ref).getData();
            Worst worst;
            for (int z = -4; z <= 4; ++z) {
                R_Proband child(*file);
                child.setSex(sex - 1);
                std::vector<double> ages;
                for (int k = 0; k < data.getXCount(); ++k) {
                    double x = data.getX(k).get();
                    // The table row of the line: whole days below 5 years,
                    // whole months from 61 months on.
                    bool byDay = x < 5;
                    int n = static_cast<int>(std::lround(byDay ? x * kDaysPerYear : x * 12));
                    double rowAge = byDay ? n / kDaysPerYear : n / 12.0;
                    ASSERT_NEAR(rowAge, x, 1e-5 * x) << src.id << " line at " << x;
                    // The visit at the line's own age: the stored age is
                    // rounded too, and at the 24-month join the next line is
                    // a day away.
                    double age = x;
                    Lms lms = byDay ? daily.row(sex, n) : monthly.row(sex, n);
                    int r = child.addRecord(R_Number(age), R_Date());
                    ASSERT_EQ(r, k);
                    double value = lms.valueAt(z, true);
                    if (std::string(src.id) == "BMI") {
                        child.setFollowedValue(r, "HEIGHT", R_Number(100.0));
                        child.setFollowedValue(r, "WEIGHT", R_Number(value));
                    } else {
                        child.setFollowedValue(r, "WEIGHT", R_Number(value));
                    }
                    ages.push_back(age);
                }
                std::vector<R_Number> sds = evaluate(*file, child, (std::string(src.id) + ":SD").c_str());
                for (size_t k = 0; k < sds.size(); ++k) {
                    std::string at = std::string(src.id) + (sex == 1 ? " boys" : " girls") + " age " +
                                     R_Number(ages[k]).format() + " z " + std::to_string(z);
                    if (!sds[k].isDefined()) {
                        ADD_FAILURE() << at << ": no SD score";
                        continue;
                    }
                    worst.note(std::fabs(sds[k].get() - z), 1e-4 * (std::abs(z) > 3 ? 3 : 1),
                               at + " gives " + sds[k].format());
                }
            }
            EXPECT_LE(worst.ratio, 1.0) << "largest difference " << worst.diff << " (allowed " << worst.limit
                                        << ") at " << worst.where;
        }
    }
}
