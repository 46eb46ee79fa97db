// R_TextImage: an image of the knowledge base shown in a knowledge text
// ("img" with the image's name in "src").
#pragma once

#include "r_string.h"
#include "r_text.h"

class R_TextImage : public R_Text {
public:
    R_TextImage() : R_Text(kImage) {}

    void readBinary(R_InputStream& in, bool& ok) override;
    void readAttributes(const R_XMLParameters& attributes, const R_File& file) override;
    void writeBinary(R_OutputStream& out) const override;
    void writeAttributes(R_XMLTextOutput& out, const R_File& file) const override;
    int layoutKind() const override { return 6; }
    char typeTag() const override { return '3'; }
    const char* elementName() const override { return "img"; }
    bool isEmptyElement() const override { return true; }
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    const R_String& name() const { return name_; }

private:
    R_String name_;
};
