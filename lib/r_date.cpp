// R_Date (see r_date.h).
#include "r_date.h"

#include <cmath>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_number.h"
#include "r_outputstream.h"
#include "r_textutil.h"

// 0 for a month outside 1..12, so isDefined fails for any day; February has 29 days whenever year
// % 4 == 0.
int R_Date::daysInMonth(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && year % 4 == 0) return 29;
    return kDays[month - 1];
}

// Two-digit years split at 70: 4 gives 2004, 69 gives 2069, 70 gives 1970; 100..1899 and negatives
// give -1; 1900 and above stay.
int R_Date::widenYear(int year) {
    if (year >= 0 && year <= 69) return year + 2000;
    if (year >= 70 && year <= 99) return year + 1900;
    if (year < 1900) return -1;
    return year;
}

// Invalid fields become -1 in all three, as the header's invariant requires.
R_Date::R_Date(int day, int month, int year) : day_(day), month_(month), year_(year) {
    if (!isDefined()) setUndefined();
}

bool R_Date::isDefined() const {
    return month_ >= 1 && month_ <= 12 && year_ >= 1900 && year_ <= 2100 && day_ >= 1 &&
           day_ <= daysInMonth(month_, year_);
}

int R_Date::getDay() const {
    R_REQUIRE(isDefined(), "isDefined()");
    return day_;
}
int R_Date::getMonth() const {
    R_REQUIRE(isDefined(), "isDefined()");
    return month_;
}
int R_Date::getYear() const {
    R_REQUIRE(isDefined(), "isDefined()");
    return year_;
}

void R_Date::setDay(int value) {
    // Setters check only their own field's range, so setDay(31) on a June date leaves it undefined
    // with its fields not reset to -1.
    R_REQUIRE(value >= 1 && value <= 31, "value >= 1 && value <= 31");
    day_ = value;
}

void R_Date::setMonth(int value) {
    R_REQUIRE(value >= 1 && value <= 12, "value >= 1 && value <= 12");
    month_ = value;
}

void R_Date::setYear(int value) {
    R_REQUIRE(value >= 0 && value <= 2100, "value >= 0 && value <= 2100");
    // The year is widened after the check: setYear(4) stores 2004, setYear(1850) stores -1.
    year_ = widenYear(value);
}

// Copies the fields as they are, undefined ones too, and reports whether the copy is defined.
bool R_Date::assign(const R_Date& other) {
    day_ = other.day_;
    month_ = other.month_;
    year_ = other.year_;
    return isDefined();
}

namespace {
// Reads a day or month at i: one digit, or two when the next is a digit too.
int readSmall(std::string_view s, size_t& i) {
    // Precondition: s[i] is a digit, which skipToDigit ensures before each call. "123" gives 12
    // and leaves i at the 3.
    int v = s[i++] - '0';
    if (i < s.size() && r_text::isDigit(s[i])) v = v * 10 + (s[i++] - '0');
    return v;
}

bool skipToDigit(std::string_view s, size_t& i) {
    while (i < s.size() && !r_text::isDigit(s[i])) ++i;
    return i < s.size();
}
}  // namespace

bool R_Date::parse(std::string_view text) {
    // Starting undefined makes every false return leave the date undefined.
    setUndefined();
    size_t i = 0;
    if (!skipToDigit(text, i)) return false;
    // A digit run longer than two splits across fields: "123.2004" reads as day 12, month 3.
    int day = readSmall(text, i);
    if (!skipToDigit(text, i)) return false;
    int month = readSmall(text, i);
    if (!skipToDigit(text, i)) return false;
    int year = 0, digits = 0;
    for (; i < text.size() && r_text::isDigit(text[i]); ++i, ++digits)
        if (digits < 5) year = year * 10 + (text[i] - '0');
    if (digits != 2 && digits != 4) return false;
    // A digit after the year rejects the text: "2004-03-05" reads 20, 04 and 03, then finds 05.
    if (skipToDigit(text, i)) return false;
    day_ = day;
    month_ = month;
    year_ = widenYear(year);
    if (!isDefined()) {
        setUndefined();
        return false;
    }
    return true;
}

bool R_Date::parseText(std::string_view text) { return parse(r_text::normalizedSpace(text)); }

bool R_Date::parseFormText(std::string_view text) {
    setUndefined();
    while (!text.empty() && r_text::isNormSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && r_text::isNormSpace(text.back())) text.remove_suffix(1);
    int fields[3] = {0, 0, 0};
    size_t widths[3] = {0, 0, 0};
    size_t i = 0;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            // One separator, perhaps with blanks after it ("5. 3. 2004").
            size_t start = i;
            // The separator is optional when blanks follow, so "5 3 2004" passes; two fields with
            // neither between them fail here.
            if (i < text.size() && (text[i] == '.' || text[i] == '/' || text[i] == '-')) ++i;
            while (i < text.size() && text[i] == ' ') ++i;
            if (i == start) return false;
        }
        // At most five digits per field keep the values small; wider fields then fail the width
        // check below.
        while (i < text.size() && r_text::isDigit(text[i]) && widths[f] < 5) {
            fields[f] = fields[f] * 10 + (text[i] - '0');
            ++widths[f];
            ++i;
        }
        if (widths[f] == 0) return false;
    }
    // "05/03/04" has widths 2, 2, 2 and becomes 5.3.2004; a three-digit year is refused.
    if (i != text.size() || widths[0] > 2 || widths[1] > 2 || (widths[2] != 2 && widths[2] != 4)) return false;
    day_ = fields[0];
    month_ = fields[1];
    year_ = widths[2] == 4 ? fields[2] : widenYear(fields[2]);
    // Stored dates count 1900 and 2100 as leap years; a form takes only days
    // of the Gregorian calendar, in which 29 February of those years is none.
    const bool gregorianLeap = year_ % 4 == 0 && (year_ % 100 != 0 || year_ % 400 == 0);
    // 29.2.2000 passes; 29.2.1900 is refused here although isDefined accepts it.
    if (!isDefined() || (month_ == 2 && day_ == 29 && !gregorianLeap)) {
        setUndefined();
        return false;
    }
    return true;
}

namespace {
void appendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    // Width 0 never pads; %y of 2004 pads 4 to "04".
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}
}  // namespace

std::string R_Date::format(std::string_view fmt) const {
    std::string out;
    if (!isDefined()) return out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        // A trailing '%' is dropped; "%%" or an unknown letter after '%' is written as that
        // character.
        if (++i >= fmt.size()) break;
        switch (fmt[i]) {
            case 'D': appendPadded(out, day_, 2); break;
            case 'M': appendPadded(out, month_, 2); break;
            case 'Y': appendPadded(out, year_, 4); break;
            case 'd': appendPadded(out, day_, 0); break;
            case 'm': appendPadded(out, month_, 0); break;
            case 'y': appendPadded(out, year_ % 100, 2); break;
            default: out += fmt[i]; break;
        }
    }
    return out;
}

long R_Date::dayNumber() const {
    R_REQUIRE(isDefined(), "isDefined()");
    long m, y;
    // Counting from March puts the leap day at the end of year y. 1.1.2000 gives m = 10, y = 1999
    // and 306 + 693960 + 36159 + 1 + 1721119 = 2451545.
    if (month_ >= 3) {
        m = month_ - 3;
        y = year_;
    } else {
        m = month_ + 9;
        y = year_ - 1;
    }
    return (153 * m + 2) / 5 + (146097 * (y / 100)) / 4 + (1461 * (y % 100)) / 4 + day_ + 1721119;
}

void R_Date::decimalYearsSince(const R_Date& birth, R_Number& result) const {
    result.setUndefined();
    if (!isDefined() || !birth.isDefined()) return;
    // Born 1.1.2000 and measured on 1.1.2001: 366 / 365.25 = 1.00205, rounded to 1.002.
    double years = static_cast<double>(dayNumber() - birth.dayNumber()) / 365.25;
    if (years >= 0) result.set(std::floor(years * 1000 + 0.5) / 1000);
}

void R_Date::read(R_InputStream& in, bool& ok) {
    // Does nothing once ok is false, so a chain of reads can share one flag and stop at the first
    // failure.
    if (!ok) return;
    setUndefined();
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    int day = in.readByte();
    int month = in.readByte();
    int year = static_cast<int>(in.readUInt16());
    // The stream state is checked once, after all three reads.
    if (!in.isOk()) {
        ok = false;
        return;
    }
    day_ = day, month_ = month, year_ = year;
    // Out-of-range fields, like the zeros write stores for an undefined date, give an undefined
    // date while ok stays true.
    if (!isDefined()) setUndefined();
}

void R_Date::write(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    // An undefined date is stored as zeros, which read turns back into an undefined date.
    if (!isDefined()) {
        out.putByte(0);
        out.putByte(0);
        out.writeUInt16(0);
        return;
    }
    out.putByte(static_cast<unsigned char>(day_));
    out.putByte(static_cast<unsigned char>(month_));
    out.writeUInt16(static_cast<unsigned>(year_));
}
