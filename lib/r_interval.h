// R_Interval: a numeric range with open or closed ends, such as the valid
// values of a real variable or the ages a growth reference covers. An
// undefined end is unbounded; the interval is defined when one end is.
// Forms: XML ("min"/"max" elements with a "boundary" attribute), binary (type
// code 4: min, max, flag word). Invariant after every successful load: when
// both ends are defined, min <= max.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "r_integer.h"
#include "r_number.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_Interval : public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 4;
    static constexpr int32_t kMinClosed = 1;
    static constexpr int32_t kMaxClosed = 16;

    // Both ends undefined, no flag set.
    R_Interval() = default;
    // Both ends closed (flags 17).
    R_Interval(const R_Number& min, const R_Number& max)
        : min_(min), max_(max), flags_(kMinClosed | kMaxClosed) {}

    const R_Number& getMin() const { return min_; }
    const R_Number& getMax() const { return max_; }
    const R_Integer& getFlags() const { return flags_; }
    bool isMinClosed() const { return flags_.testBits(kMinClosed); }
    bool isMaxClosed() const { return flags_.testBits(kMaxClosed); }
    bool isDefined() const { return min_.isDefined() || max_.isDefined(); }

    // False for an undefined number, else contains(number.get()).
    bool contains(const R_Number& number) const;
    // x against each defined end, inclusive or exclusive by its flag.
    bool contains(double x) const;
    // Both ends of other are defined and contained.
    bool containsInterval(const R_Interval& other) const;
    // Both ends closed, from the smallest to the largest defined value (both
    // undefined when none is defined); returns the number of values.
    int setFromList(const std::vector<R_Number>& values);

    // Loads from the content of an interval element (precondition "textXML":
    // a text is given). Messages go to reporter (may be nullptr). True only
    // when the load succeeded and the interval is defined; on failure the
    // interval is left undefined.
    bool parseXML(std::string_view textXML, R_XMLErrorReporter* reporter);
    // An element "min" and/or "max" per defined end.
    void writeXML(R_XMLTextOutput& out) const;
    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    // Tagged encoding; read follows the ok-flag rule and also fails on min > max.
    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

private:
    void reset();
    bool reversed() const;

    R_Number min_;
    R_Number max_;
    R_Integer flags_;
};
