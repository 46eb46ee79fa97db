// R_Granularity: one prepared axis scale variant of a growth reference: for
// the x and the y axis the range, the main step and an optional fine step.
// Graphs pick a variant and step along its axes, so a variant that loads has
// positive steps and a bounded number of them on every axis it defines.
// Binary form: record code 20, then the eight cells as numbers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "r_number.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_Granularity : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 20;
    static constexpr int _granCount = 8;
    // The most main or fine steps an axis may have; more would make the
    // graph's loops over the axis run (nearly) without end.
    static constexpr double kMaxAxisSteps = 10000.0;

    explicit R_Granularity(bool isDefault) : default_(isDefault) {}

    const R_Number& xFrom() const { return cell_[kXFrom]; }
    const R_Number& xTo() const { return cell_[kXTo]; }
    const R_Number& yFrom() const { return cell_[kYFrom]; }
    const R_Number& yTo() const { return cell_[kYTo]; }
    const R_Number& xStep() const { return cell_[kXStep]; }
    const R_Number& xSmall() const { return cell_[kXSmall]; }
    const R_Number& yStep() const { return cell_[kYStep]; }
    const R_Number& ySmall() const { return cell_[kYSmall]; }

    bool isDefault() const { return default_; }
    // From, to and step of the axis are defined (the fine step is optional).
    bool isXComplete() const { return isComplete(kXFrom, kXTo, kXStep); }
    bool isYComplete() const { return isComplete(kYFrom, kYTo, kYStep); }
    bool isComplete() const { return isXComplete() && isYComplete(); }
    // The axis is complete and reaches from at most a to at least b.
    bool coversX(double a, double b) const { return covers(kXFrom, kXTo, kXStep, a, b); }
    bool coversY(double a, double b) const { return covers(kYFrom, kYTo, kYStep, a, b); }

    // Loads the content of a variant element. Precondition "textXML".
    bool LoadXML(const char* textXML, R_XMLErrorReporter* reporter);
    void WriteXML(R_XMLTextOutput& out) const;
    // Reads the record (ok-flag rule). A record whose values a load would
    // reject clears ok as well, so no damaged file yields an endless axis.
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;

    // Sets one axis from its four values (tests and the XML form).
    void setX(const R_Number& from, const R_Number& to, const R_Number& step, const R_Number& small);
    void setY(const R_Number& from, const R_Number& to, const R_Number& step, const R_Number& small);

    // The checks after a load: appends each failure message to messages and
    // returns whether the variant is usable.
    bool checkValues(std::vector<std::string>& messages) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    enum Cell { kXFrom, kXTo, kYFrom, kYTo, kXStep, kXSmall, kYStep, kYSmall };

    bool isComplete(int from, int to, int step) const;
    bool covers(int from, int to, int step, double a, double b) const;
    bool axisValid(int from, int to, int step, int small) const;
    // Reads from, to, step and small of one axis from the attributes.
    void readAxis(const R_XMLParameters& parameters, int from, int to, int step, int small);
    void writeAxis(R_XMLTextOutput& out, const char* tag, int from, int to, int step, int small) const;

    std::array<R_Number, _granCount> cell_;
    bool default_;
};
