// R_RefDataLine: the distribution of a measurement at one x of a growth
// reference, in one of four codings: mean M and standard deviation S ("sd"),
// the same for the logarithm ("logsd"), the measurements at the percentiles
// of the owning data's list ("percentiles"), or the Box-Cox power L, median M
// and coefficient of variation S ("lms", WHO's own coding). It converts a
// value into its SD score and back. LMS lines may follow WHO's restricted
// rule: beyond +-3 SD the scale goes on linearly with the distance between
// the values at 2 and 3 SD. SD scores beyond +-6 stay defined: they are the
// scores of the children who most need attention (percentiles, graphs and
// auxograms apply their own +-6 limit).
// Binary form: record code 16, then the values as numbers (L, M, S for LMS).
#pragma once

#include <vector>

#include "r_number.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_RefDataPercentiles;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_RefDataLine : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 16;
    // Data types, as the owning reference names them.
    static constexpr int kTypeSd = 0;
    static constexpr int kTypeLogSd = 1;
    static constexpr int kTypePercentiles = 2;
    static constexpr int kTypeLms = 3;

    // An empty line: M and S for types 0 and 1, L, M and S for type 3
    // (precondition "!PTABLE"), one value per percentile for type 2
    // (preconditions "PTABLE", "count > 1"). restricted: WHO's rule beyond
    // +-3 SD (LMS lines only).
    R_RefDataLine(int type, const R_RefDataPercentiles* percentiles, bool restricted = false);
    // The line at x, interpolated linearly between left (at xLeft) and right
    // (at xRight); values that cannot be interpolated are undefined.
    R_RefDataLine(const R_RefDataLine& left, const R_Number& xLeft, const R_RefDataLine& right,
                  const R_Number& xRight, const R_Number& x);

    // Loads the line's XML form; messages go to reporter. Precondition "textXML".
    bool loadXML(const char* textXML, R_XMLErrorReporter* reporter);
    void writeXML(R_XMLTextOutput& out) const;
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;

    int getType() const { return type; }
    int getCount() const { return count; }
    // Measurement at percentile i of a percentile line.
    const R_Number& value(int index) const;

    // out = the SD score of value, undefined when it cannot be had (missing
    // values, S = 0, a logarithm out of its domain); no +-6 limit.
    void sdOf(const R_Number& value, R_Number& out) const;
    // out = the measurement at SD score sd (no +-6 limit).
    void valueAtSd(const R_Number& sd, R_Number& out) const;
    // The bracket of an SD score in a percentile table, kept by a caller that
    // asks many lines for the same score: it is looked for again only when
    // the table, its length or the score differ from the last one.
    struct Bracket {
        const R_Number* table = nullptr;
        int count = -1;
        double sd = 0.0;
        bool found = false;
        int lo = -1, hi = -1;
    };
    // valueAtSd with the bracket kept in bracket.
    void valueAtSd(const R_Number& sd, R_Number& out, Bracket& bracket) const;

    // The bracket of target among the defined entries of list: lo the greatest
    // entry <= target, hi the least >= target (first index on ties; equal when
    // target is an entry); beyond either end the two outermost distinct
    // entries, for linear extrapolation. False when no bracket exists.
    static bool findBracket(const R_Number* list, int n, double target, int* min, int* max);

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    std::vector<R_Number> values;
    int count = 0;
    int type = kTypeSd;
    const R_RefDataPercentiles* PTABLE = nullptr;
    bool restricted = false;

    // The LMS curve: the value at z and the score of y, without the rule
    // beyond +-3 SD; undefined (false) outside their domain.
    bool lmsValue(double z, double& out) const;
    bool lmsScore(double y, double& out) const;
};
