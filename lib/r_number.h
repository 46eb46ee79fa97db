// R_Number: a real value with a defined flag. An undefined number prints as
// "?" in its plain form and as "" in its digit and rounded forms, and it
// propagates through calculations. Parsing and printing never use the C locale.
// Binary form: type code 3, flag byte, then the double when defined.
#pragma once

#include <string>
#include <string_view>

#include "r_assert.h"

class R_InputStream;
class R_OutputStream;

class R_Number {
public:
    static constexpr int kTypeCode = 3;

    R_Number() = default;
    R_Number(double v) : value_(v), defined_(true) {}
    explicit R_Number(std::string_view text) { parse(text); }
    R_Number(R_InputStream& in, bool& ok) { read(in, ok); }

    void set(double v) { value_ = v, defined_ = true; }
    void setBool(bool flag) { set(flag ? 1.0 : 0.0); }
    void setInt(int n) { set(static_cast<double>(n)); }
    void setUndefined() { defined_ = false, value_ = 0.0; }

    bool isDefined() const { return defined_; }
    // precondition "defined"; inline: every evaluation reads numbers.
    double get() const {
        R_REQUIRE(defined_, "defined");
        return value_;
    }
    int getInt() const;      // truncated toward zero; precondition "defined"
    bool isNonZero() const;  // precondition "defined"
    bool isDefinedNonZero() const { return defined_ && value_ != 0.0; }
    bool equals(double x) const { return defined_ && value_ == x; }

    // Reads a number as typed by a user or stored in a file: "?" is the text of
    // an unknown value (true, undefined); a text that does not start with a
    // digit, '-', '.' or ',' is rejected; otherwise the longest leading decimal
    // number of the first 64 characters is taken, ',' read as '.'. A value too
    // large for a double is rejected. Returns false when rejected.
    bool parse(std::string_view text);
    // parse on a copy with normalised white space.
    bool parseText(std::string_view text);
    // A number typed into a form field, read strictly: blanks at the ends are
    // ignored, and the rest must be one whole decimal number (an optional
    // '-', digits with at most one decimal point, ',' read as '.') or "?"
    // (unknown: true, undefined). Anything else ("12 5", "75abc", "1.5.5",
    // ".", "1e3", "inf") is refused: false and undefined. Stored texts are
    // read by parseText, which keeps the longest leading number.
    bool parseFormText(std::string_view text);

    // "%g", or "?" when undefined.
    std::string format() const;
    // The shortest text that reads back as the same number (for stored
    // forms that must convert without loss), without an exponent unless the
    // fixed form would be longer than 32 characters; "?" when undefined.
    std::string formatExact() const;
    // "%.*f" with digits clamped to 0..4; "" when undefined.
    std::string formatDigits(int digits) const;
    // Rounds the stored value to precision (precondition "precision > 0.0",
    // "defined"): floor(value / precision + 0.5) * precision.
    void round(double precision);
    // Rounds the stored value to precision and prints it with as many decimals
    // as the precision needs (at most 4); "" when undefined.
    std::string formatRounded(double precision);

    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

private:
    double value_ = 0.0;
    bool defined_ = false;
};
