// R_A_Setup: read access to the program's settings by fixed key codes. Every
// caller passes its own default, returned when the settings did not set the key.
// The codes index the key tables of R_A_SetupFile.
#pragma once

#include "r_sha256.h"

class R_A_Setup {
public:
    static constexpr int _intCodeCount = 26;
    static constexpr int _strCodeCount = 83;

    virtual ~R_A_Setup() = default;
    // The integer of code, or def when unset; precondition
    // "code >= 0 && code < R_A_Setup::_intCodeCount".
    virtual int getInt(int code, int def) const = 0;
    // The text of code, or def (which may be null) when unset; precondition
    // "code >= 0 && code < R_A_Setup::_strCodeCount". The text lives as long as
    // the settings object or until that code is set again.
    virtual const char* getString(int code, const char* def) const = 0;

    // The digest of every setting, each told apart from its absence (an
    // unset setting gives another digest than one set to any value, even to
    // a caller's default). Whatever is made from the settings alone is the
    // same for equal digests: the names of pictures, kept renderings.
    R_Sha256::Digest digest() const;
};
