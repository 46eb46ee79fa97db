// R_RefData: the reference data of one growth reference: either one
// anamnestic line, or followed lines at distinct x values between which the
// distribution is interpolated linearly in x (never extrapolated). Data in
// percentiles own the percentile list that their lines share.
// States: anamnestic when the anamnestic line exists; followed when at least
// two followed lines exist. A successful load leaves exactly one of the two
// kinds of content.
// Binary form: record code 17, the line count, the percentile list (type 2),
// then the anamnestic line or each line's x and the line.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "r_integer.h"
#include "r_number.h"
#include "r_refdataline.h"
#include "r_xmlrecipient.h"

class R_GraphRefLinesFormat;
class R_RefDataPercentiles;
class R_XMLErrorReporter;

class R_RefData : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 17;

    // type: R_RefDataLine::kTypeSd, kTypeLogSd, kTypePercentiles or kTypeLms;
    // restricted: WHO's rule beyond +-3 SD for LMS lines.
    explicit R_RefData(int type, bool restricted = false);
    ~R_RefData() override;

    // Loads the content of a reference's data element. Precondition "textXML".
    bool loadXML(const char* textXML, R_XMLErrorReporter* reporter);
    void writeXML(R_XMLTextOutput& out) const;
    // Reads the record (ok-flag rule). A percentile list that breaks the load
    // rules or a line count the stream cannot hold clears ok.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;

    int getType() const { return type; }
    bool isRestricted() const { return restricted; }
    bool isAnamnestic() const { return anamnestic != nullptr; }
    bool isFollowed() const { return hasLines && xcount.get() > 1; }
    bool hasPercentiles() const;
    const R_RefDataPercentiles* getPercentiles() const { return percentiles.get(); }
    int getXCount() const;
    const R_Number& getX(int index) const;

    // SD score of value (also beyond +-6); precondition "isAnamnestic()".
    void anamnesticSd(R_Number& out, const R_Number& value) const;
    // SD score of value at x; undefined outside the x range of the lines.
    // Precondition "isFollowed()".
    void followedSd(R_Number& out, const R_Number& x, const R_Number& value) const;
    void anamnesticValueAtSd(R_Number& out, const R_Number& sd) const;
    void followedValueAtSd(R_Number& out, const R_Number& sd, const R_Number& x) const;

    // The reference lines to draw: the percentile list when the data has one,
    // else the graph's line format.
    int getLineCount(const R_GraphRefLinesFormat& format) const;
    int getLineStyle(int index, const R_GraphRefLinesFormat& format) const;
    const char* getLineLabel(int index, const R_GraphRefLinesFormat& format) const;
    void getAnamnesticValue(int index_line, const R_GraphRefLinesFormat& format, R_Number& out) const;
    void getFollowedValue(int index_x, int index_line, const R_GraphRefLinesFormat& format,
                          R_Number& out) const;
    // out[k] = getFollowedValue(k, index_line, format) for every x point k
    // (out gets getXCount() entries), the line's SD score looked up once.
    void getFollowedLine(int index_line, const R_GraphRefLinesFormat& format, std::vector<R_Number>& out) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    // The lines at or around x: low the greatest x <= x, high the least >= x.
    bool findBracket(double x, int* low, int* high) const;
    // Notes whether the x values are all defined and increasing, which lets
    // findBracket search by halving (files list lines by age).
    void noteOrder();
    // The line at x: a stored line, or one interpolated into between; nullptr
    // when x is undefined or outside the lines.
    const R_RefDataLine* lineAt(const R_Number& x, std::optional<R_RefDataLine>& between) const;
    // The x of a line element from its attributes; undefined on failure.
    R_Number readX(const R_XMLParameters& parameters) const;
    void lineValue(const R_RefDataLine& line, int index_line, const R_GraphRefLinesFormat& format,
                   R_Number& out) const;
    void checkLineIndex(int index_line, const R_GraphRefLinesFormat& format) const;

    std::unique_ptr<R_RefDataPercentiles> percentiles;
    bool percentilesLoaded = false;
    std::unique_ptr<R_RefDataLine> anamnestic;
    R_Integer xcount;
    bool hasLines = false;
    std::vector<std::unique_ptr<R_RefDataLine>> data;
    std::vector<R_Number> xval;
    // All x values defined and increasing: kept up to date while an XML load
    // reads lines, settled by noteOrder when a load ends.
    bool xSorted = false;
    int type;
    bool restricted;
    R_XMLErrorReporter* reporter = nullptr;
};
