// R_XMLBuffer: the XML reader's text collector. While collection is on it keeps
// every character it is handed, so the collected text ends with the collecting
// element's own end tag, which stopReading cuts off. It grows as needed up to a
// limit; a text beyond the limit sets the overflow flag and is delivered empty.
// Also normalizeSpaces, the white-space rule that every recipient applies.
#pragma once

#include <string>

class R_XMLBuffer {
public:
    // Element texts longer than this make the parse fail rather than exhaust memory.
    static constexpr size_t kDefaultLimit = size_t{64} << 20;

    // size: the room reserved at the first collection (the texts of the system's
    // objects rarely need more, but any text up to the limit is collected).
    explicit R_XMLBuffer(size_t size, size_t limit = kDefaultLimit) : size_(size), limit_(limit) {}

    // Empties the text, switches collection on and clears the overflow flag.
    void startReading();
    // Keeps c while collecting; returns false (and sets the overflow flag) when
    // the text already holds `limit` characters. Called for every character
    // read, so it is inline.
    bool append(char c) {
        if (!reading_ || overflow_) return !overflow_;
        if (text_.size() >= limit_) {
            overflow_ = true;
            return false;
        }
        text_ += c;
        return true;
    }
    // Switches collection off and cuts the text at its last '<' (the end tag);
    // an overflowed collection leaves an empty text.
    void stopReading();
    // Precondition "!isReading()".
    const std::string& getText() const;
    // Switches collection off and empties the text.
    void reset();
    bool isReading() const { return reading_; }
    bool isOverflow() const { return overflow_; }
    size_t getLimit() const { return limit_; }
    void setLimit(size_t limit) { limit_ = limit; }

private:
    std::string text_;
    size_t size_;
    size_t limit_;
    bool reading_ = false;
    bool overflow_ = false;
};

// In place: every run of characters with codes 1 to 32 becomes one blank, a
// leading run disappears and a trailing blank is removed.
void normalizeSpaces(std::string& text);
