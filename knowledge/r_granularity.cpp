// R_Granularity (see r_granularity.h).
#include "r_granularity.h"

#include "r_inputstream.h"
#include "r_outputstream.h"

bool R_Granularity::isComplete(int from, int to, int step) const {
    return cell_[from].isDefined() && cell_[to].isDefined() && cell_[step].isDefined();
}

bool R_Granularity::covers(int from, int to, int step, double a, double b) const {
    return isComplete(from, to, step) && cell_[from].get() <= a && cell_[to].get() >= b;
}

// An axis needs to > from, a positive step, an undefined or positive fine
// step, and at most kMaxAxisSteps of either step over its range.
bool R_Granularity::axisValid(int from, int to, int step, int small) const {
    if (!isComplete(from, to, step)) return false;
    double range = cell_[to].get() - cell_[from].get();
    if (!(range > 0.0)) return false;
    double s = cell_[step].get();
    if (!(s > 0.0) || range / s > kMaxAxisSteps) return false;
    if (!cell_[small].isDefined()) return true;
    double f = cell_[small].get();
    return f > 0.0 && range / f <= kMaxAxisSteps;
}

bool R_Granularity::checkValues(std::vector<std::string>& messages) const {
    bool ok = true;
    if (cell_[kXFrom].isDefined() && !isXComplete()) {
        messages.push_back("Missing some X granularity values.");
        ok = false;
    }
    if (cell_[kYFrom].isDefined() && !isYComplete()) {
        messages.push_back("Missing some Y granularity values.");
        ok = false;
    }
    if (!ok) return false;
    if (cell_[kXFrom].isDefined() && !axisValid(kXFrom, kXTo, kXStep, kXSmall)) {
        messages.push_back("Wrong X granularity values.");
        ok = false;
    }
    if (cell_[kYFrom].isDefined() && !axisValid(kYFrom, kYTo, kYStep, kYSmall)) {
        messages.push_back("Wrong Y granularity values.");
        ok = false;
    }
    if (!cell_[kXFrom].isDefined() && !cell_[kYFrom].isDefined()) {
        messages.push_back("Missing at least some granularity values.");
        ok = false;
    }
    return ok;
}

void R_Granularity::setX(const R_Number& from, const R_Number& to, const R_Number& step,
                         const R_Number& small) {
    cell_[kXFrom] = from, cell_[kXTo] = to, cell_[kXStep] = step, cell_[kXSmall] = small;
}

void R_Granularity::setY(const R_Number& from, const R_Number& to, const R_Number& step,
                         const R_Number& small) {
    cell_[kYFrom] = from, cell_[kYTo] = to, cell_[kYStep] = step, cell_[kYSmall] = small;
}

void R_Granularity::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    for (R_Number& c : cell_) c.read(in, ok);
    std::vector<std::string> ignored;
    if (ok && !checkValues(ignored)) ok = false;
}

void R_Granularity::WriteBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    for (const R_Number& c : cell_) c.write(out);
}
