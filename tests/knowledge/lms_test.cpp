// The SD scores of reference data built from WHO LMS table rows agree with
// the LMS formula: exactly for an "sd" reference from an L = 1 row, at the
// nodes and closely between them for a "percentiles" reference with nodes at
// z = -3..3 from an L != 1 row. Rows are copied literally from the WHO tables.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "r_a_errorreporter.h"
#include "r_refdata.h"

namespace {
struct LmsRow {
    double l, m, s;
    double valueAt(double z) const {
        return l == 0.0 ? m * std::exp(s * z) : m * std::pow(1.0 + l * s * z, 1.0 / l);
    }
    double zOf(double y) const {
        return l == 0.0 ? std::log(y / m) / s : (std::pow(y / m, l) - 1.0) / (l * s);
    }
};

// lenanthro.txt: sex 1, age 365 days (length, L = 1).
const LmsRow kLengthBoys365{1.0, 75.7391, 0.03137};
// bfawho2007.txt: sex 1, age 120 months (BMI, L = -1.7407).
const LmsRow kBmiBoys120{-1.7407, 16.4433, 0.10566};

// Shortest text that reads back as exactly x.
std::string exact(double x) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

double phiPercent(double z) { return 50.0 * std::erfc(-z / std::sqrt(2.0)); }
}  // namespace

TEST(LmsAgreement, SdReferenceFromUnitLRowIsExact) {
    const LmsRow& row = kLengthBoys365;
    std::string xml =
        "<anamnestic><x>" + exact(row.m) + "</x><sd>" + exact(row.m * row.s) + "</sd></anamnestic>";
    R_RefData data(R_RefDataLine::kTypeSd);
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(data.loadXML(xml.c_str(), &reporter)) << reporter.getText();
    double worst = 0.0, at = 0.0;
    for (int i = -36; i <= 36; ++i) {
        double y = row.valueAt(i / 12.0) + 0.013 * (i % 3);
        R_Number sd;
        data.anamnesticSd(sd, R_Number(y));
        ASSERT_TRUE(sd.isDefined()) << y;
        double d = std::fabs(sd.get() - row.zOf(y));
        if (d > worst) worst = d, at = y;
    }
    EXPECT_LT(worst, 1e-9) << "largest difference " << worst << " SD at " << at;
}

TEST(LmsAgreement, PercentileReferenceFromSkewedRowMatchesAtAndBetweenNodes) {
    const LmsRow& row = kBmiBoys120;
    std::string list = "<percentiles><list>";
    std::string perc = "<anamnestic><perc>";
    for (int z = -3; z <= 3; ++z) {
        list += "<item value=\"" + exact(phiPercent(z)) + "\">" + std::to_string(z) + " SD</item>";
        perc += " " + exact(row.valueAt(z));
    }
    list += "</list></percentiles>";
    perc += "</perc></anamnestic>";
    R_RefData data(R_RefDataLine::kTypePercentiles);
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(data.loadXML((list + perc).c_str(), &reporter)) << reporter.getText();

    double worstNode = 0.0, worstBetween = 0.0, atBetween = 0.0;
    for (int z = -3; z <= 3; ++z) {
        R_Number sd;
        data.anamnesticSd(sd, R_Number(row.valueAt(z)));
        ASSERT_TRUE(sd.isDefined());
        worstNode = std::max(worstNode, std::fabs(sd.get() - z));
        if (z == 3) break;
        for (int j = 1; j < 20; ++j) {
            double y = row.valueAt(z) + (row.valueAt(z + 1) - row.valueAt(z)) * j / 20.0;
            data.anamnesticSd(sd, R_Number(y));
            ASSERT_TRUE(sd.isDefined());
            double d = std::fabs(sd.get() - row.zOf(y));
            if (d > worstBetween) worstBetween = d, atBetween = y;
        }
    }
    EXPECT_LT(worstNode, 1e-7) << "largest difference at the nodes " << worstNode << " SD";
    EXPECT_LT(worstBetween, 0.1) << "largest difference between the nodes " << worstBetween << " SD at "
                                 << atBetween;
}
