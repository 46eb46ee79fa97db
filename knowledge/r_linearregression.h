// R_LinearRegression: two-point linear interpolation, shared by the reference
// data (between lines and between percentile nodes) and the graph drawing.
#pragma once

class R_LinearRegression {
public:
    // t = (x - x0) / (x1 - x0); precondition "x0 != x1".
    R_LinearRegression(double x0, double x1, double x);
    // y0 + (y1 - y0) * t.
    double value(double y0, double y1) const { return y0 + (y1 - y0) * t_; }

private:
    double t_;
};
