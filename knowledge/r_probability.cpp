// R_Probability (see r_probability.h). The series is the Taylor series of the
// error function; on [-6, 6] it converges within about 150 terms and keeps an
// error below 1e-10.
#include "r_probability.h"

#include <cmath>

namespace {
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kTermLimit = 1e-10;
constexpr int kMaxHalvings = 30;
}  // namespace

double R_Probability::normalCDF(double x) {
    if (x < -kLimit) return 0.0;
    if (x > kLimit) return 1.0;
    const double x2 = x * x;
    double term = -x2 / 6.0;
    double sum = 1.0 + term;
    for (int k = 2; std::fabs(term) > kTermLimit; ++k) {
        term = -term * x2 * (2 * k - 1) / (2 * k + 1) / 2 / k;
        sum += term;
    }
    return std::sqrt(kTwoOverPi) * x * std::fabs(sum) / 2.0 + 0.5;
}

double R_Probability::inverseNormalCDF(double p) {
    double lo = -kLimit, hi = kLimit;
    if (p > normalCDF(hi) - kTermLimit) return hi;
    if (p < normalCDF(lo) + kTermLimit) return lo;
    double mid = 0.0;
    for (int i = 0; i < kMaxHalvings; ++i) {
        mid = (lo + hi) / 2.0;
        double f = normalCDF(mid);
        if (std::fabs(p - f) <= kTermLimit) return mid;
        if (f <= p)
            lo = mid;
        else
            hi = mid;
    }
    return mid;
}

void R_Probability::sdToPercentile(R_Number& number) {
    if (!number.isDefined()) return;
    double p = normalCDF(number.get());
    if (p > 0.0 && p < 1.0)
        number.set(100.0 * p);
    else
        number.setUndefined();
}

void R_Probability::percentileToSd(R_Number& number) {
    if (!number.isDefined()) return;
    double v = number.get();
    if (v > 0.0 && v < 100.0)
        number.set(inverseNormalCDF(v / 100.0));
    else
        number.setUndefined();
}

std::string R_Probability::formatPercentile(const R_Number& number) {
    if (!number.isDefined()) return "";
    double v = number.get();
    if (v <= 0.0 || v >= 100.0) return "";
    if (v < 0.1) return "<0.1";
    if (v > 99.9) return ">99.9";
    if (v >= 10.0 && v <= 90.0) {
        double whole = (v >= 25.0 && v <= 75.0) ? std::floor(v / 5.0 + 0.5) * 5.0 : std::floor(v + 0.5);
        return R_Number(whole).formatDigits(0);
    }
    return R_Number(std::floor(10.0 * v + 0.5) / 10.0).formatDigits(1);
}

std::string R_Probability::formatSd(const R_Number& number) {
    if (!number.isDefined()) return "";
    double v = number.get();
    // Every score beyond +-6 keeps a text, however far out: the sickest
    // children must not lose their number.
    if (v > kLimit) return ">6.0";
    if (v < -kLimit) return "<-6.0";
    double rounded = v >= 0.0 ? std::floor(100.0 * v + 0.5) / 100.0 : std::ceil(100.0 * v - 0.5) / 100.0;
    // A score just below zero rounds to -0, which must not print as "-0.00".
    return R_Number(rounded + 0.0).formatDigits(2);
}

bool R_Probability::isWithin6Sd(const R_Number& number) {
    return number.isDefined() && number.get() >= -kLimit && number.get() <= kLimit;
}
