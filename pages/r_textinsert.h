// R_TextInsert: a block that pulls another knowledge text into this one
// ("insert" with the other text's id in "ref"). It writes nothing itself:
// R_SuperText::Render resolves it.
#pragma once

#include "r_string.h"
#include "r_text.h"

class R_TextInsert : public R_Text {
public:
    R_TextInsert() : R_Text(kInsert) {}

    void readBinary(R_InputStream& in, bool& ok) override;
    void readAttributes(const R_XMLParameters& attributes, const R_File& file) override;
    void writeBinary(R_OutputStream& out) const override;
    void writeAttributes(R_XMLTextOutput& out, const R_File& file) const override;
    // Inserts have no layout of their own: precondition failure.
    int layoutKind() const override;
    char typeTag() const override { return '7'; }
    const char* elementName() const override { return "insert"; }
    bool isEmptyElement() const override { return true; }
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    const R_String& ref() const { return ref_; }

private:
    R_String ref_;
};
