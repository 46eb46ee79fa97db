// SD scores of the bundled knowledge base through the system's own evaluation
// of a child's visits (HEIGHT:SD, WEIGHT:SD, BMI:SD, HEAD_CIRC:SD and
// WEIGHT_FOR_HEIGHT:SD by R_CalcResults) against WHO's z-scores, computed here
// from the literal rows of the WHO tables (content/data/who) by WHO's method:
// the row of the day up to 1856 days; from there L, M and S interpolated
// linearly between whole months (5 to 19 years) or between the 0.1 cm rows of
// length or height (weight for length and for height); WHO's linear rule
// beyond +-3 SD for weight, BMI and weight for length or height. Children are
// measured on dates, so the system computes their ages itself (days / 365.25
// to three decimals), and WHO's method is given that age.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "ignored_texts.h"
#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_probability.h"
#include "r_proband.h"

namespace {

constexpr double kDaysPerYear = 365.25;
constexpr int kLastDailyRow = 1856;
constexpr int kLastLyingDay = 730;  // weight for length up to here, for height after

struct Lms {
    double l = 0, m = 0, s = 0;

    double curve(double z) const { return l == 0 ? m * std::exp(s * z) : m * std::pow(1 + l * s * z, 1 / l); }
    // The measurement at SD score z; with WHO's rule the scale beyond +-3 SD
    // goes on linearly with the distance between the 2 and 3 SD values.
    double valueAt(double z, bool whoRule) const {
        if (whoRule && z > 3) return curve(3) + (z - 3) * (curve(3) - curve(2));
        if (whoRule && z < -3) return curve(-3) + (z + 3) * (curve(-2) - curve(-3));
        return curve(z);
    }
    // WHO's z-score of the measurement y.
    double score(double y, bool whoRule) const {
        double z = l == 0 ? std::log(y / m) / s : (std::pow(y / m, l) - 1) / (l * s);
        if (whoRule && z > 3) return 3 + (y - curve(3)) / (curve(3) - curve(2));
        if (whoRule && z < -3) return -3 + (y - curve(-3)) / (curve(-2) - curve(-3));
        return z;
    }
    static Lms between(const Lms& a, const Lms& b, double t) {
        return {a.l + t * (b.l - a.l), a.m + t * (b.m - a.m), a.s + t * (b.s - a.s)};
    }
};

// One WHO table read literally: (sex, first column in tenths) -> L, M, S. The
// first column is the age in days or months, or the length or height in cm.
class WhoTable {
public:
    explicit WhoTable(const std::string& name) {
        std::ifstream in(std::string(PELAM_WHO_DIR) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream cells(line);
            std::string sex, x, l, m, s;
            if (!std::getline(cells, sex, '\t') || !std::getline(cells, x, '\t') || !std::getline(cells, l, '\t') ||
                !std::getline(cells, m, '\t') || !std::getline(cells, s, '\t'))
                continue;
            rows_[{R_Number(sex).getInt(), std::lround(R_Number(x).get() * 10)}] = {
                R_Number(l).get(), R_Number(m).get(), R_Number(s).get()};
        }
        EXPECT_GT(rows_.size(), 100u) << name;
    }
    // The row at x, which must exist (sex 1 boys, 2 girls).
    Lms row(int sex, double x) const {
        auto it = rows_.find({sex, std::lround(x * 10)});
        EXPECT_NE(it, rows_.end()) << "no row for sex " << sex << " at " << x;
        return it == rows_.end() ? Lms{} : it->second;
    }
    // L, M and S at x between rows step apart, linearly.
    Lms at(int sex, double x, double step) const {
        double k = std::floor(x / step + 1e-9);
        double t = x / step - k;
        if (t < 1e-9) return row(sex, k * step);
        return Lms::between(row(sex, k * step), row(sex, (k + 1) * step), t);
    }

private:
    std::map<std::pair<int, long>, Lms> rows_;
};

// The age the system gives a visit days after birth.
double decimalAge(int days) { return std::floor(days / kDaysPerYear * 1000 + 0.5) / 1000; }

// The date days after 1 January 2000 (proleptic Gregorian calendar).
R_Date dateAfter(int days) {
    long z = 10957 + days + 719468;  // days from 1 March of year 0
    long era = z / 146097, doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1), month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return R_Date(day, month, static_cast<int>(yoe + era * 400 + (month <= 2)));
}

// One assessed measure: the variable and, by WHO's method, its L, M and S.
struct Measure {
    const char* id;
    const char* daily;    // table by day to 1856 days, or by lying length
    const char* monthly;  // table by month from 61 months, by standing height, or none
    double lastMonth;     // of the monthly table
    bool whoRule;         // weight, BMI, weight for length/height
    bool byLength;        // weight for length (daily) and for height (monthly)
};
const Measure kMeasures[] = {
    {"HEIGHT", "lenanthro.txt", "hfawho2007.txt", 229, false, false},
    {"WEIGHT", "weianthro.txt", "wfawho2007.txt", 121, true, false},
    {"BMI", "bmianthro.txt", "bfawho2007.txt", 229, true, false},
    {"HEAD_CIRC", "hcanthro.txt", nullptr, 0, false, false},
    {"WEIGHT_FOR_HEIGHT", "wflanthro.txt", "wfhanthro.txt", 0, true, true},
};

class WhoMethod {
public:
    WhoMethod() {
        for (const Measure& m : kMeasures)
            for (const char* name : {m.daily, m.monthly})
                if (name && !tables_.count(name)) tables_.emplace(name, WhoTable(name));
    }
    const WhoTable& table(const char* name) const { return tables_.at(name); }

    // L, M and S for sex (1 boys, 2 girls) at the system's age and, by length
    // or height, at the length or height; false where WHO gives no score.
    bool lms(const Measure& m, int sex, double age, double length, Lms& out) const {
        long day = std::lround(age * kDaysPerYear);
        if (age < 0) return false;
        if (m.byLength) {
            bool lying = day <= kLastLyingDay;
            double lo = lying ? 45 : 65, hi = lying ? 110 : 120;
            if (day > kLastDailyRow || length < lo || length > hi) return false;
            out = table(lying ? m.daily : m.monthly).at(sex, length, 0.1);
            return true;
        }
        if (day <= kLastDailyRow) {
            out = table(m.daily).row(sex, static_cast<double>(day));
            return true;
        }
        double months = age * 12;
        if (!m.monthly || months > m.lastMonth) return false;
        out = table(m.monthly).at(sex, months, 1);
        return true;
    }

private:
    std::map<std::string, WhoTable> tables_;
};

// A visit of the test: the day after birth, the length or height (weight for
// length/height), the measured value and WHO's score (when WHO gives one).
struct Visit {
    int day = 0;
    double age = 0;  // the system's, from the dates
    double length = 0;
    double value = 0;
    bool scored = false;
    double who = 0;
};

// The SD scores of formula for the child's visits, in visit order.
std::vector<R_Number> evaluate(const R_File& file, const R_Proband& child, const std::string& formula) {
    R_Equation eq;
    EXPECT_TRUE(eq.LoadText(formula.c_str(), file.getStatistics())) << formula;
    R_CalcResults results(eq);
    EXPECT_TRUE(results.evaluate(file, child, R_Number(), -1, 0)) << formula;
    std::vector<R_Number> out(static_cast<size_t>(child.getRecordCount()));
    const R_CalcValue& v = results.values();
    if (!v.isXY()) return out;
    for (int i = 0; i < v.getN() && i < child.getRecordCount(); ++i)
        if (v.getItem(i).isComplete()) out[static_cast<size_t>(i)] = v.getItem(i).y;
    return out;
}

// A child of sex (1 boys, 2 girls) born on 1 January 2000 with one visit per
// entry (visits in increasing order of days, distinct; or by age when undated).
std::unique_ptr<R_Proband> childWith(const R_File& file, const Measure& m, int sex, const std::vector<Visit>& visits,
                                     bool dated) {
    auto child = std::make_unique<R_Proband>(file);
    child->setSex(sex - 1);
    child->setDOB(R_Date(1, 1, 2000));
    for (const Visit& v : visits) {
        int r = dated ? child->addRecord(R_Number(), dateAfter(v.day)) : child->addRecord(R_Number(v.age), R_Date());
        EXPECT_EQ(r, static_cast<int>(&v - visits.data()));
        EXPECT_EQ(child->getRecordAge(r).get(), v.age) << "day " << v.day;
        std::string id = m.id;
        if (id == "BMI") {
            child->setFollowedValue(r, "HEIGHT", R_Number(100.0));
            child->setFollowedValue(r, "WEIGHT", R_Number(v.value));
        } else if (id == "WEIGHT_FOR_HEIGHT") {
            child->setFollowedValue(r, "HEIGHT", R_Number(v.length));
            child->setFollowedValue(r, "WEIGHT", R_Number(v.value));
        } else {
            child->setFollowedValue(r, m.id, R_Number(v.value));
        }
    }
    return child;
}

std::string describe(const Measure& m, int sex, const Visit& v) {
    std::ostringstream os;
    os << m.id << (sex == 1 ? " boys" : " girls") << " day " << v.day << " age " << v.age;
    if (m.byLength) os << " length " << v.length;
    os << " value " << v.value;
    return os.str();
}

// The agreement of one measure with WHO, as the test prints it.
struct Agreement {
    long compared = 0, equalRounded = 0, above = 0, unscored = 0, sideErrors = 0, scoreErrors = 0;
    double sum = 0, worst = 0;
    std::string worstAt;

    void note(double ours, double who, const std::string& at) {
        ++compared;
        double d = ours - who;
        sum += d;
        above += d > 0;
        equalRounded += std::lround(ours * 100) == std::lround(who * 100);
        if (std::fabs(d) > worst) worst = std::fabs(d), worstAt = at;
        for (int cut : {-3, -2, -1, 1, 2, 3})
            if (std::fabs(who - cut) > 0.002 && (who > cut) != (ours > cut)) ++sideErrors;
    }
    void print(const char* id) const {
        double n = static_cast<double>(compared);
        std::cout << id << ": " << compared << " scores, " << 100.0 * static_cast<double>(equalRounded) / n
                  << "% equal to WHO's to 2 decimals, largest difference " << worst << " (" << worstAt
                  << "), mean difference " << sum / n << ", above WHO in "
                  << 100.0 * static_cast<double>(above) / n << "%; " << unscored
                  << " visits outside WHO's ranges without a score\n";
    }
};

class WhoEvaluation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The XML form: its texts belong to page generation, and this layer
        // reads past them only there.
        file = new R_File(&kbtest::IgnoredTexts::instance());
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(file->LoadXML(std::string(PELAM_CONTENT_DIR) + "/advisor.xml", &reporter)) << reporter.getText();
        who = new WhoMethod;
    }
    // A base that did not load fails each test rather than skipping it.
    void SetUp() override { ASSERT_TRUE(file && file->isOk() && who); }
    static void TearDownTestSuite() {
        delete file;
        delete who;
        file = nullptr;
        who = nullptr;
    }

    // Compares the system's scores of the visits with WHO's: a score exactly
    // where WHO gives one, and their agreement.
    static void compare(const Measure& m, int sex, const std::vector<Visit>& visits, bool dated, Agreement& a) {
        auto child = childWith(*file, m, sex, visits, dated);
        std::vector<R_Number> sds = evaluate(*file, *child, std::string(m.id) + ":SD");
        ASSERT_EQ(sds.size(), visits.size());
        for (size_t i = 0; i < visits.size(); ++i) {
            const Visit& v = visits[i];
            if (sds[i].isDefined() != v.scored) {
                if (++a.scoreErrors <= 10)
                    ADD_FAILURE() << describe(m, sex, v) << (v.scored ? ": no score, WHO's is " : ": a score ")
                                  << (v.scored ? v.who : sds[i].get()) << (v.scored ? "" : " outside WHO's range");
            } else if (v.scored) {
                a.note(sds[i].get(), v.who, describe(m, sex, v));
            } else {
                ++a.unscored;
            }
        }
    }

    // The visit at day (and length) with the value at WHO's SD score z; any
    // plausible value where WHO gives no score.
    static Visit visit(const Measure& m, int sex, int day, double length, double z) {
        Visit v;
        v.day = day;
        v.age = decimalAge(day);
        v.length = length;
        Lms lms;
        v.scored = who->lms(m, sex, v.age, length, lms);
        v.value = v.scored ? lms.valueAt(z, m.whoRule) : std::string(m.id) == "HEIGHT" ? 150.0 : 20.0;
        if (v.scored) v.who = lms.score(v.value, m.whoRule);
        return v;
    }

    static R_File* file;
    static WhoMethod* who;
};
R_File* WhoEvaluation::file = nullptr;
WhoMethod* WhoEvaluation::who = nullptr;

}  // namespace

// Random visits from birth to beyond the end of each reference, at scores from
// -5 to +5 SD, with the days where a reference begins or ends added.
TEST_F(WhoEvaluation, RandomVisitsScoreAsWhosMethodDoes) {
    std::mt19937 random(20061207);
    const int kVisitsPerSex = 1300;
    long total = 0;
    for (const Measure& m : kMeasures) {
        SCOPED_TRACE(m.id);
        double lastDay = m.byLength || !m.monthly ? kLastDailyRow : m.lastMonth * 30.4375;
        int maxDay = static_cast<int>(lastDay * 1.08);
        Agreement agreement;
        for (int sex = 1; sex <= 2; ++sex) {
            std::vector<int> days(static_cast<size_t>(maxDay) + 1);
            for (int d = 0; d <= maxDay; ++d) days[static_cast<size_t>(d)] = d;
            std::shuffle(days.begin(), days.end(), random);
            std::set<int> chosen(days.begin(), days.begin() + kVisitsPerSex);
            chosen.insert({0, 1, kLastLyingDay, kLastLyingDay + 1, kLastDailyRow, kLastDailyRow + 1, 3682, 3683,
                           6970, 6971});
            std::uniform_real_distribution<double> score(-5, 5), length(43, 122);
            std::vector<Visit> visits;
            for (int day : chosen) visits.push_back(visit(m, sex, day, m.byLength ? length(random) : 0, score(random)));
            compare(m, sex, visits, true, agreement);
        }
        agreement.print(m.id);
        total += agreement.compared + agreement.unscored;
        ASSERT_GT(agreement.compared, 1500);
        EXPECT_GT(agreement.unscored, 50);
        EXPECT_EQ(agreement.scoreErrors, 0);
        // WHO's scores to 1e-6, so equal after rounding to 2 decimals but
        // for WHO's own rounding ties.
        EXPECT_LE(agreement.worst, 1e-6) << agreement.worstAt;
        EXPECT_EQ(agreement.sideErrors, 0);
    }
    EXPECT_GE(total, 10000);
}

// Weight, BMI and weight for length/height at whole SD scores, at every row
// of their tables: the reference lines hold WHO's values there, and beyond +-3
// SD the system continues them linearly as WHO does.
TEST_F(WhoEvaluation, WholeScoresAtEveryTableRowAreWhos) {
    for (const Measure& m : kMeasures) {
        if (!m.whoRule) continue;
        SCOPED_TRACE(m.id);
        for (int sex = 1; sex <= 2; ++sex) {
            Agreement agreement;
            for (int z = -5; z <= 5; ++z) {
                std::vector<Visit> daily, monthly;
                if (m.byLength) {
                    // Lying lengths on days 1 to 651, standing heights from day 800.
                    for (int k = 0; k <= 650; ++k) daily.push_back(visit(m, sex, 1 + k, 45 + k / 10.0, z));
                    for (int k = 0; k <= 550; ++k) daily.push_back(visit(m, sex, 800 + k, 65 + k / 10.0, z));
                } else {
                    for (int day = 0; day <= kLastDailyRow; ++day) daily.push_back(visit(m, sex, day, 0, z));
                    // Whole months: ages that only a visit without a date has.
                    for (int month = 61; month <= m.lastMonth; ++month) {
                        Visit v;
                        v.age = month / 12.0;
                        Lms lms = who->table(m.monthly).row(sex, month);
                        v.value = lms.valueAt(z, true);
                        v.scored = true;
                        v.who = lms.score(v.value, true);
                        monthly.push_back(v);
                    }
                }
                compare(m, sex, daily, true, agreement);
                if (!monthly.empty()) compare(m, sex, monthly, false, agreement);
            }
            std::cout << m.id << (sex == 1 ? " boys" : " girls") << ": " << agreement.compared
                      << " whole scores at table rows, largest difference " << agreement.worst << "\n";
            EXPECT_EQ(agreement.scoreErrors, 0);
            EXPECT_LE(agreement.worst, 1e-6) << agreement.worstAt;
        }
    }
}

// A score beyond +-6 SD stays a score (shown as "<-6.0" or ">6.0"), so that
// conditions on it can fire; its percentile stays undefined.
TEST_F(WhoEvaluation, ScoresBeyondSixSdStayDefinedWithoutPercentiles) {
    struct Case {
        const char* id;
        int sex, day;
        double z;
        const char* shown;
    } cases[] = {
        {"BMI", 2, 400, -7.9, "<-6.0"},  // severe wasting
        {"WEIGHT", 1, 1000, 6.3, ">6.0"},
        {"WEIGHT_FOR_HEIGHT", 1, 1200, -6.5, "<-6.0"},
        {"HEIGHT", 1, 3000, 6.2, ">6.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Measure& m = *std::find_if(std::begin(kMeasures), std::end(kMeasures),
                                         [&](const Measure& x) { return std::string(x.id) == c.id; });
        std::vector<Visit> visits{visit(m, c.sex, c.day, 95, c.z)};
        ASSERT_TRUE(visits[0].scored);
        auto child = childWith(*file, m, c.sex, visits, true);
        R_Number sd = evaluate(*file, *child, std::string(c.id) + ":SD")[0];
        ASSERT_TRUE(sd.isDefined());
        EXPECT_NEAR(sd.get(), c.z, 1e-3);
        EXPECT_EQ(R_Probability::formatSd(sd), c.shown);
        EXPECT_FALSE(evaluate(*file, *child, std::string(c.id) + ":P")[0].isDefined());
    }
}
