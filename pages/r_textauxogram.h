// R_TextAuxogram: an auxogram block of a knowledge text: a caption and a list
// of auxogram lines, drawn for the page's proband as one picture (several
// variables in SD units, one column per visit).
// Invariant: the line list is filled once (parseBody or readBinary).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "r_auxogramline.h"
#include "r_string.h"
#include "r_text.h"
#include "r_xmlrecipient.h"

class R_TextAuxogram : public R_Text, public R_XMLRecipient {
public:
    R_TextAuxogram();
    ~R_TextAuxogram() override;

    // The content: a "caption" and "auxogramline" elements.
    void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) override;
    // Caption, line count, lines. A count of 0 or less, or more than the
    // stream can hold, or a damaged line, clears ok and leaves the block not ok.
    void readBinary(R_InputStream& in, bool& ok) override;
    void writeBody(R_XMLTextOutput& out, const R_File& file) const override;
    void writeBinary(R_OutputStream& out) const override;
    int layoutKind() const override { return 4; }
    char typeTag() const override { return '9'; }
    const char* elementName() const override { return "auxogram"; }
    bool isEmptyElement() const override { return false; }
    // Draws the picture when there is something that fits; returns true.
    // What is left out is noted in the debug log.
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    const R_String& getCaption() const { return caption; }
    int getLineCount() const { return static_cast<int>(lines.size()); }
    const R_AuxogramLine& getLine(int index) const;

private:
    std::vector<std::unique_ptr<R_AuxogramLine>> lines;
    bool loaded = false;
    R_String caption;
    // Only while parseBody runs.
    const R_File* STATS = nullptr;
};
