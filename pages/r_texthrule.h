// R_TextHRule: a horizontal rule between the blocks of a knowledge text
// ("hr"); it has no data and is always complete.
#pragma once

#include "r_text.h"

class R_TextHRule : public R_Text {
public:
    R_TextHRule() : R_Text(kHRule) { setOk(true); }

    int layoutKind() const override { return 3; }
    char typeTag() const override { return '4'; }
    const char* elementName() const override { return "hr"; }
    bool isEmptyElement() const override { return true; }
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;
};
