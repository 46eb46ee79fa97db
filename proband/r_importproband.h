// R_ImportProband: one candidate of an import from the predecessor program:
// its four free texts and the proband in its compact binary form, so that a
// list of thousands of candidates holds no live proband objects.
// Invariant: a stored form is always a complete binary proband of defined sex
// (storeProband); without one, readProband clears the proband it is given.
#pragma once

#include <string>

#include "r_string.h"

class R_Proband;

class R_ImportProband {
public:
    // Text types: 0 the name, 1 the address, 2 the comment, 3 the diagnosis.
    enum TextType { _name = 0, _address = 1, _comment = 2, _diagnosis = 3, _textCount = 4 };

    // precondition "(int)typ >= 0 && (int)typ < (int)R_ImportProband::_textCount"
    void setText(int typ, const R_String& text);
    const R_String& getText(int typ) const;
    R_String& getText(int typ);

    // Discards any stored form, then keeps the proband's binary form when its
    // sex is defined and it can be written; returns whether a form is stored.
    // The form has no size limit.
    bool storeProband(const R_Proband& proband);
    // The stored form into proband; false (proband cleared) without a stored
    // form or when it does not read.
    bool readProband(R_Proband& proband) const;
    bool hasProband() const { return !form_.empty(); }

    bool isSelected() const { return selected_; }
    void setSelected(bool flag) { selected_ = flag; }

private:
    static void checkType(int typ);

    R_String texts_[_textCount];
    std::string form_;
    bool selected_ = false;
};
