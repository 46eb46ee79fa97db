// R_XMLBuffer and normalizeSpaces (see r_xmlbuffer.h).
#include "r_xmlbuffer.h"

#include "r_assert.h"
#include "r_textutil.h"

void R_XMLBuffer::startReading() {
    text_.clear();
    if (text_.capacity() < size_) text_.reserve(size_);
    reading_ = true;
    overflow_ = false;
}

void R_XMLBuffer::stopReading() {
    reading_ = false;
    if (overflow_) {
        text_.clear();
        return;
    }
    size_t i = text_.rfind('<');
    R_REQUIRE(i != std::string::npos, "i > 0");
    text_.resize(i);
}

const std::string& R_XMLBuffer::getText() const {
    R_REQUIRE(!reading_, "!isReading()");
    return text_;
}

void R_XMLBuffer::reset() {
    reading_ = false;
    overflow_ = false;
    text_.clear();
    // Keep the usual room for the next element; give back what a long text took.
    if (text_.capacity() > size_) std::string().swap(text_);
}

void normalizeSpaces(std::string& text) { r_text::normalizeSpace(text); }
