// R_TextHeader: a header block of a knowledge text, level 1 ("h1") or level 2
// ("h2"): one line of plain text, shown as a header or subheader.
#pragma once

#include "r_string.h"
#include "r_text.h"

class R_TextHeader : public R_Text {
public:
    // precondition "header_level == 1 || header_level == 2"
    explicit R_TextHeader(int level);

    void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) override;
    void readBinary(R_InputStream& in, bool& ok) override;
    void writeBody(R_XMLTextOutput& out, const R_File& file) const override;
    void writeBinary(R_OutputStream& out) const override;
    int layoutKind() const override { return level_; }
    char typeTag() const override { return level_ == 1 ? '2' : '8'; }
    const char* elementName() const override { return level_ == 1 ? "h1" : "h2"; }
    bool isEmptyElement() const override { return false; }
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    int level() const { return level_; }
    const R_String& text() const { return text_; }

private:
    int level_;
    R_String text_;
};
