// R_A_Parser: the tokeniser of page templates. It holds a template text and a
// read position; the interpreter copies bytes, reads command names after '$'
// and finds the $else and $end of block commands. A file parser shares its
// text (with the template cache, which keeps it for the next request); a
// block parser shows a stretch of its enclosing parser's text without
// copying it and must not outlive it.
// Invariants: a parser is ok exactly when it has a text; 0 <= position <= length.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "r_assert.h"

class R_A_Parser {
public:
    // Longest command name; readCommand's buffer holds it and a zero byte.
    static constexpr int kMaxCommand = 40;
    static constexpr int kCommandBufferSize = kMaxCommand + 1;

    // Reads the whole file (binary); a file that cannot be opened or read
    // whole leaves the parser not ok.
    explicit R_A_Parser(const std::string& filename);
    // A parser over a text read before; not ok for nullptr.
    explicit R_A_Parser(std::shared_ptr<const std::string> text);
    // A parser that owns the given template text.
    static R_A_Parser fromText(std::string_view text);
    // The then-part (thenPart) or else-part of the block that begins at the
    // enclosing parser's position; not ok when the enclosing parser is not ok
    // or the block has no $end.
    R_A_Parser(R_A_Parser& enclosing, bool thenPart);

    // A moved parser keeps pointing at the same text.
    R_A_Parser(R_A_Parser&& other) noexcept;
    R_A_Parser(const R_A_Parser&) = delete;
    R_A_Parser& operator=(const R_A_Parser&) = delete;

    bool isOk() const { return text_ != nullptr; }
    void reset() { position_ = 0; }
    bool isMore() const { return text_ != nullptr && position_ < length_; }
    // The next byte; precondition "isMore()". Inline: the interpreter calls
    // it for every byte of a page.
    char getChar() {
        R_REQUIRE(isMore(), "isMore()");
        return text_[position_++];
    }
    // The bytes from the position up to the next '$' or the end, consumed;
    // empty at a '$'.
    std::string_view readText();
    // Reads a command name after a '$' (already read) into buffer (at least
    // kCommandBufferSize bytes) and returns its length: "$" for a doubled '$';
    // the bytes up to ')' (at most 40, the ending byte consumed) after '(';
    // otherwise the run of letters and '-' (at most 40, the ending byte left).
    int readCommand(char* buffer);
    // Finds, from the position, the $else (elsePos, -1 when there is none)
    // and the $end of the block at depth 0; false when there is no $end.
    bool findBlock(int& elsePos, int& endPos);
    // Moves just after the $end of the block at the position; stays when
    // there is no $end.
    void skipBlock();

    int getPosition() const { return position_; }

private:
    R_A_Parser() = default;

    std::shared_ptr<const std::string> owned_;
    const char* text_ = nullptr;
    int position_ = 0;
    int length_ = 0;
    // The last findBlock: its start position and results, so that skipBlock
    // after a block command does not scan the body again.
    int scannedFrom_ = -1;
    int scannedElse_ = -1;
    int scannedEnd_ = -1;
};
