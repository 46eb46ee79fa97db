// R_XMLTextOutputBuffer (see r_xmltextoutputbuffer.h).
#include "r_xmltextoutputbuffer.h"

#include "r_assert.h"

R_XMLTextOutputBuffer::R_XMLTextOutputBuffer(char* buffer, size_t maxsize)
    : buffer_(buffer), maxsize_(maxsize) {
    R_REQUIRE(buffer, "buffer");
    R_REQUIRE(maxsize > 0, "maxsize > 0");
    buffer_[0] = '\0';
}

void R_XMLTextOutputBuffer::putRaw(char c) {
    // One place stays reserved for the NUL; once full, every later character is dropped and
    // overflow_ stays set.
    if (length_ >= maxsize_ - 1) {
        overflow_ = true;
        return;
    }
    buffer_[length_++] = c;
    // A terminator after each character keeps the buffer a complete text at any point.
    buffer_[length_] = '\0';
}
