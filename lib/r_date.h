// R_Date: a calendar date, defined when the month is 1..12, the day fits the
// month and the year is 1900..2100 (every year divisible by 4 is a leap year,
// 1900 and 2100 included: the stored data relies on this rule).
// Invariant: an undefined date made by construction, a failed parse or a
// failed read holds -1 in all three fields.
// Binary form: type code 32, day byte, month byte, uint16 year.
#pragma once

#include <string>
#include <string_view>

class R_InputStream;
class R_OutputStream;
class R_Number;

class R_Date {
public:
    static constexpr int kTypeCode = 32;
    static constexpr const char* kDefaultFormat = "%d.%m.%Y";

    R_Date() = default;
    // A date of the given fields; undefined (all -1) when they are not valid.
    R_Date(int day, int month, int year);
    explicit R_Date(std::string_view text) { parse(text); }
    R_Date(R_InputStream& in, bool& ok) { read(in, ok); }

    bool isDefined() const;
    int getDay() const;    // precondition "isDefined()"
    int getMonth() const;  // precondition "isDefined()"
    int getYear() const;   // precondition "isDefined()"
    void setUndefined() { day_ = month_ = year_ = -1; }
    void setDay(int value);    // precondition "value >= 1 && value <= 31"
    void setMonth(int value);  // precondition "value >= 1 && value <= 12"
    // precondition "value >= 0 && value <= 2100", checked before the year is
    // widened as in parse (0-69 -> 2000-2069, 70-99 -> 1970-1999, 100-1899 -> -1).
    void setYear(int value);
    bool assign(const R_Date& other);

    // Day, month and year as digit runs with any separators between them; the
    // year has exactly 2 or 4 digits. A further number after the year (as in
    // the ISO form 2004-03-05, which would otherwise read as 20.4.2003) is
    // rejected. False and undefined when the text is no valid date.
    bool parse(std::string_view text);
    bool parseText(std::string_view text);
    // A date typed into a form field, read strictly: blanks at the ends are
    // ignored; day and month of one or two digits and the year, separated by
    // '.', '/', '-' or blanks (as in 5.3.2004, 5. 3. 2004, 05/03/04), and
    // nothing else. A year typed with four digits is taken as typed ("0001"
    // is the year 1, not 2001, so it is refused); two digits are widened as
    // parse does. 29 February is taken only in a Gregorian leap year (not in
    // 1900 or 2100). False and undefined when it is no valid date.
    bool parseFormText(std::string_view text);
    // %D %M %Y padded, %d %m unpadded, %y two-digit year; "" when undefined.
    std::string format(std::string_view fmt = kDefaultFormat) const;
    // Julian day number; precondition "isDefined()".
    long dayNumber() const;
    // Age in years with three decimals; undefined when either date is
    // undefined or birth is later than this date.
    void decimalYearsSince(const R_Date& birth, R_Number& result) const;

    bool operator==(const R_Date& o) const {
        return day_ == o.day_ && month_ == o.month_ && year_ == o.year_;
    }
    bool operator!=(const R_Date& o) const { return !(*this == o); }

    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

    static int daysInMonth(int month, int year);
    static int widenYear(int year);

private:
    int day_ = -1;
    int month_ = -1;
    int year_ = -1;
};
