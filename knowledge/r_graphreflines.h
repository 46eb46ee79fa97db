// R_GraphRefLines: the two sets of reference lines that the knowledge file
// defines once for all graphs: SD lines and percentile lines. A loaded object
// holds a valid SD set and a prepared percentile set, or (a file that defined
// none) two empty sets.
// Binary form: the SD list, then the percentile list.
#pragma once

#include "r_graphreflinesinpercentiles.h"
#include "r_graphreflinesinsd.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_GraphRefLines : public R_XMLRecipient {
public:
    static constexpr int kKindPercentiles = 0;
    static constexpr int kKindSd = 1;

    // Loads the content of the graphlines element. Precondition "textXML".
    bool LoadXML(const char* textXML, R_XMLErrorReporter* reporter);
    // Reads both lists (ok-flag rule); invalid sets clear ok, two empty ones
    // do not.
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;
    void WriteXML(R_XMLTextOutput& out) const;

    // Both sets hold at least one line.
    bool IsDefined() const;
    // kind 0: the percentile lines; kind 1: the SD lines; another kind is a
    // precondition failure.
    const R_GraphRefLinesFormat& getFormat(int kind) const;

    const R_GraphRefLinesInSD& getSdLines() const { return sdLines; }
    const R_GraphRefLinesInPercentiles& getPercentileLines() const { return percentileLines; }

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

private:
    R_GraphRefLinesInSD sdLines;
    R_GraphRefLinesInPercentiles percentileLines;
    R_XMLErrorReporter* reporter = nullptr;
    bool sdLoaded_ = false;
    bool percentileLoaded_ = false;
};
