// Template tokeniser (see r_a_parser.h): whole-file reading, command names
// and the block scan that pairs block commands with their $else and $end.
#include "r_a_parser.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "r_assert.h"
#include "r_textutil.h"

namespace {
bool isNameLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr int kMaxBlockWord = 10;
constexpr int kReadPiece = 4096;
}  // namespace

R_A_Parser::R_A_Parser(const std::string& filename) {
    std::FILE* f = filename.empty() ? nullptr : std::fopen(filename.c_str(), "rb");
    if (!f) return;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > 0x7fffff00L || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return;
    }
    owned_.resize(static_cast<size_t>(size));
    long got = 0;
    while (got < size) {
        size_t piece = static_cast<size_t>(std::min<long>(kReadPiece, size - got));
        size_t n = std::fread(owned_.data() + got, 1, piece, f);
        if (n == 0) break;
        got += static_cast<long>(n);
    }
    std::fclose(f);
    if (got < size) {
        owned_.clear();
        return;
    }
    text_ = owned_.c_str();
    length_ = static_cast<int>(size);
}

R_A_Parser R_A_Parser::fromText(std::string_view text) {
    R_A_Parser p;
    p.owned_.assign(text);
    p.text_ = p.owned_.c_str();
    p.length_ = static_cast<int>(text.size());
    return p;
}

R_A_Parser::R_A_Parser(R_A_Parser& enclosing, bool thenPart) {
    if (!enclosing.isOk()) return;
    int elsePos, endPos;
    if (!enclosing.findBlock(elsePos, endPos)) return;
    int from = enclosing.position_;
    int to = endPos;
    if (thenPart) {
        if (elsePos >= 0) to = elsePos;
    } else {
        from = elsePos >= 0 ? elsePos + 5 : endPos;
    }
    borrowed_ = true;
    text_ = enclosing.text_ + from;
    length_ = to - from;
}

R_A_Parser::R_A_Parser(R_A_Parser&& other) noexcept
    : owned_(std::move(other.owned_)),
      text_(other.text_),
      borrowed_(other.borrowed_),
      position_(other.position_),
      length_(other.length_),
      scannedFrom_(other.scannedFrom_),
      scannedElse_(other.scannedElse_),
      scannedEnd_(other.scannedEnd_) {
    if (text_ && !borrowed_) text_ = owned_.c_str();
    other.text_ = nullptr;
    other.length_ = other.position_ = 0;
}

char R_A_Parser::getChar() {
    R_REQUIRE(isMore(), "isMore()");
    return text_[position_++];
}

int R_A_Parser::readCommand(char* buffer) {
    int n = 0;
    if (isMore() && text_[position_] == '$') {
        ++position_;
        buffer[n++] = '$';
    } else if (isMore() && text_[position_] == '(') {
        ++position_;
        while (isMore() && n < kMaxCommand && text_[position_] != ')') buffer[n++] = text_[position_++];
        if (isMore()) ++position_;  // the ending byte, normally ')'
    } else {
        while (isMore() && n < kMaxCommand && isNameLetter(text_[position_]))
            buffer[n++] = text_[position_++];
    }
    buffer[n] = 0;
    return n;
}

bool R_A_Parser::findBlock(int& elsePos, int& endPos) {
    elsePos = endPos = -1;
    if (!isOk()) return false;
    if (scannedFrom_ == position_) {
        elsePos = scannedElse_;
        endPos = scannedEnd_;
        return endPos >= 0;
    }
    int depth = 0;
    int i = position_;
    while (i < length_) {
        if (text_[i] != '$') {
            ++i;
            continue;
        }
        int dollar = i++;
        // A doubled '$' is a written '$', never the start of a block word.
        if (i < length_ && text_[i] == '$') {
            ++i;
            continue;
        }
        char word[kMaxBlockWord + 1];
        int n = 0;
        while (i < length_ && n < kMaxBlockWord && isLetter(text_[i])) word[n++] = text_[i++];
        std::string_view w(word, static_cast<size_t>(n));
        if (r_text::equalsNoCase(w, "if") || r_text::equalsNoCase(w, "for")) {
            ++depth;
        } else if (r_text::equalsNoCase(w, "else")) {
            if (depth == 0) elsePos = dollar;
        } else if (r_text::equalsNoCase(w, "end")) {
            if (depth == 0) {
                endPos = dollar;
                break;
            }
            --depth;
        }
    }
    scannedFrom_ = position_;
    scannedElse_ = endPos >= 0 ? elsePos : -1;
    scannedEnd_ = endPos;
    if (endPos < 0) elsePos = -1;
    return endPos >= 0;
}

void R_A_Parser::skipBlock() {
    int elsePos, endPos;
    if (findBlock(elsePos, endPos)) position_ = endPos + 4;
}
