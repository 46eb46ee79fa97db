// R_XYVar: the variables a growth reference relates: x and y for followed data
// or one anamnestic variable, as indexes into the knowledge file's variables
// (-1 when not set). Variables and references share it: a reference applies to
// the variables whose triple equals its own.
// Binary form: record code 18, then the anamnestic, x and y indexes.
#pragma once

#include "r_integer.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_FileStatistics;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_XYVar : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 18;

    int getX() const { return x_.get(); }
    int getY() const { return y_.get(); }
    int getA() const { return a_.get(); }
    // Both x and y set, or the anamnestic index set.
    bool isDefined() const { return (getX() >= 0 && getY() >= 0) || getA() >= 0; }
    bool equals(const R_XYVar& other) const {
        return getX() == other.getX() && getY() == other.getY() && getA() == other.getA();
    }
    // Copies the three indexes.
    void assign(const R_XYVar& other);
    void set(int x, int y, int a);

    // Loads the content of an xyref element, naming variables through
    // statistics (kept for later messages).
    bool LoadXML(const char* text, const R_FileStatistics* statistics, R_XMLErrorReporter* reporter);
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;
    // Writes avar, xvar and yvar, each only when set.
    void WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    const R_FileStatistics* STATS = nullptr;
    R_Integer a_{-1};
    R_Integer y_{-1};
    R_Integer x_{-1};
};
