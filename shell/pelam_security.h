// Pelam_Security: the record-id codec of the main program. A record's key is
// carried in pages as "@", its decimal number, "." and the run's token in
// sixteen hexadecimal digits; a token of 0 (tests) leaves out the dot and the
// token. An id of another run (another token), or a text not of that form,
// is no id, so a link kept from an earlier run never opens a record of this
// one. The token is fixed at construction; the codec may be used from any
// thread.
#pragma once

#include <cstdint>

#include "r_a_security.h"

class Pelam_Security : public R_A_Security {
public:
    // A codec with a token of its own, unpredictable and almost surely
    // different from that of any other run.
    Pelam_Security();
    explicit Pelam_Security(uint64_t runToken) : token_(runToken) {}

    uint64_t getRunToken() const { return token_; }

    // Every key is allowed.
    bool isAllowed(const char* key) const override;
    int idToText(int index, char* buffer) const override;
    // '@', digits, then (unless the token is 0) '.' and this run's token; the
    // number when it is a 32-bit number of 0 or more, otherwise -1.
    int textToId(const char* text) const override;

private:
    uint64_t token_;
};
