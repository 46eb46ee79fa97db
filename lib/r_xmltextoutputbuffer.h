// R_XMLTextOutputBuffer: the XML writer into a caller-owned bounded buffer, as
// used when a record is put into a page or kept in memory. It writes no line
// breaks and no indentation, so the document arrives on one line.
// Invariant: the buffer always holds a NUL-terminated text of getLength()
// characters; a character that does not fit is dropped and clears isOk.
#pragma once

#include <cstddef>

#include "r_xmltextoutput.h"

class R_XMLTextOutputBuffer : public R_XMLTextOutput {
public:
    // Preconditions "buffer" and "maxsize > 0"; at most maxsize - 1 characters fit.
    R_XMLTextOutputBuffer(char* buffer, size_t maxsize);

    bool isOk() const { return !overflow_; }
    size_t getLength() const { return length_; }

protected:
    void putRaw(char c) override;

private:
    char* buffer_;
    size_t maxsize_;
    size_t length_ = 0;
    bool overflow_ = false;
};
