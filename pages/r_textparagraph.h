// R_TextParagraph: a paragraph of a knowledge text ("p"): running text with
// bold and italic spans, values of the proband's variables and links, held in
// the internal form that R_TextTranslator makes (see r_texttranslator.h).
// The binary form stores that internal form; the XML form writes the markup
// back, escaped like the text around it, so that the file reads it again. Rendering stops at the first damaged escape (a trailing backslash or
// a name without its closing backslash), so damaged data never reads past the
// text.
#pragma once

#include <string_view>

#include "r_string.h"
#include "r_text.h"

class R_TextParagraph : public R_Text {
public:
    R_TextParagraph() : R_Text(kParagraph) {}

    void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) override;
    void readBinary(R_InputStream& in, bool& ok) override;
    void writeBody(R_XMLTextOutput& out, const R_File& file) const override;
    void writeBinary(R_OutputStream& out) const override;
    int layoutKind() const override { return 0; }
    char typeTag() const override { return '1'; }
    const char* elementName() const override { return "p"; }
    bool isEmptyElement() const override { return false; }
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    // Writes the value of the variable called name for the proband through
    // NumericResult, formatted by the variable (format 'V'), as an SD score
    // ('S') or as a percentile ('P'): nothing for an unknown variable, a
    // failed evaluation or no value, "?" for a list of several items.
    static void insertValue(const R_File& file, const R_Proband& proband, const R_Number& age,
                            R_OutputInterface& output, std::string_view name, char format = 'V');

    const R_String& text() const { return text_; }

private:
    R_String text_;
};
