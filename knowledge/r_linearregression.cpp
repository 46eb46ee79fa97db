// R_LinearRegression (see r_linearregression.h).
#include "r_linearregression.h"

#include "r_assert.h"

R_LinearRegression::R_LinearRegression(double x0, double x1, double x) {
    R_REQUIRE(x0 != x1, "x0 != x1");
    // Example: x0 2, x1 4 and x 3 give t 0.5; an x outside extrapolates.
    t_ = (x - x0) / (x1 - x0);
}
