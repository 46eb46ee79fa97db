// R_Reference: one growth reference: its name, the sex it holds for, the
// variables it relates, the ages it applies to, its reference data (owned)
// and the axis granularity variants a graph may use with it. The knowledge
// file finds the reference that applies to a child by sex, age and variables.
// Invariant after a successful XML load: a name, exactly one sex, data.
// Binary form: record code 21, name, flags, data, age interval, x/y record,
// then the variant count and per variant its default mark and record.
#pragma once

#include <memory>
#include <vector>

#include "r_granularity.h"
#include "r_integer.h"
#include "r_interval.h"
#include "r_refdata.h"
#include "r_string.h"
#include "r_xmlrecipient.h"
#include "r_xyvar.h"

class R_FileStatistics;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_Reference : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 21;
    // Bits of the flag word.
    static constexpr int kBoys = 1;
    static constexpr int kGirls = 2;
    static constexpr int kPercentiles = 4;
    static constexpr int kSd = 8;
    static constexpr int kLogSd = 16;
    // Data in LMS (WHO's coding), and WHO's restricted rule beyond +-3 SD
    // for them.
    static constexpr int kLms = 32;
    static constexpr int kRestricted = 64;

    R_Reference();
    ~R_Reference() override;

    // Loads the content of a ref element; variables are named through
    // statistics. Preconditions "textXML" and "!granularity" (loads once).
    bool LoadXML(const char* textXML, const R_FileStatistics* statistics, R_XMLErrorReporter* reporter);
    // Reads the record (ok-flag rule); a variant count the stream cannot hold
    // or that does not come back clears ok.
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;
    void WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const;

    const R_String& getName() const { return name; }
    const R_Integer& getFlags() const { return flags; }
    const R_XYVar& getXYVar() const { return xyvar; }
    const R_Interval& getAge() const { return age; }
    const R_RefData& getData() const;
    int getVariantCount() const { return gran_count.get(); }
    const R_Granularity& getVariant(int index) const;

    // Sex code 0 (boy) needs bit 1, code 1 (girl) bit 2; other codes never match.
    bool isOfSex(int sex) const;
    // Same variables, the age within the age interval (or no interval), the sex.
    bool matches(int sex, const R_Number& ageValue, const R_XYVar& xy) const;
    // Same variables, both ends of ages defined and within the age interval, the sex.
    bool matchesStrict(int sex, const R_Interval& ages, const R_XYVar& xy) const;

    // The first variant marked default; else 0 when there are variants, else -1.
    int getDefaultVariant() const;
    // The first variant whose x (or y) axis is complete and covers from..to, or -1.
    int findVariantCoveringX(double from, double to) const;
    int findVariantCoveringY(double from, double to) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    R_String name;
    R_Integer flags;
    std::unique_ptr<R_RefData> data;
    R_Interval age;
    R_XYVar xyvar;
    std::unique_ptr<std::vector<std::unique_ptr<R_Granularity>>> granularity;
    R_Integer gran_count;
    const R_FileStatistics* stats = nullptr;
    R_XMLErrorReporter* reporter = nullptr;
};
