// Pelam_Security: the record-id codec of the main program. A record's index
// is carried in pages as "@" and its decimal number; a text that is not of
// that form (no '@', no digits, a negative or too large number) is no id.
// It holds no state and may be used from any thread.
#pragma once

#include "r_a_security.h"

class Pelam_Security : public R_A_Security {
public:
    // Every key is allowed.
    bool isAllowed(const char* key) const override;
    int idToText(int index, char* buffer) const override;
    // '@', optional blanks and sign, then digits (reading stops at the first
    // other character): the number when it is 0 or more; otherwise -1.
    int textToId(const char* text) const override;
};
