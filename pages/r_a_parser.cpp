// Template tokeniser (see r_a_parser.h): whole-file reading, command names
// and the block scan that pairs block commands with their $else and $end.
#include "r_a_parser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "r_a_templatecache.h"
#include "r_assert.h"
#include "r_textutil.h"

namespace {
// Command names may hold '-', block words (isLetter) only letters.
bool isNameLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A block word is read up to 10 letters and compared whole, so "$endless" is never taken as
// "$end".
constexpr int kMaxBlockWord = 10;
}  // namespace

R_A_Parser::R_A_Parser(const std::string& filename) : R_A_Parser(R_A_TemplateCache::readFile(filename)) {}

// text_ points into the shared string that owned_ keeps alive; a null text leaves text_ null and
// so the parser not ok.
R_A_Parser::R_A_Parser(std::shared_ptr<const std::string> text) : owned_(std::move(text)) {
    if (!owned_) return;
    text_ = owned_->c_str();
    length_ = static_cast<int>(owned_->size());
}

R_A_Parser R_A_Parser::fromText(std::string_view text) { return R_A_Parser(std::make_shared<const std::string>(text)); }

// The part runs from the enclosing position, just after the block command's name, to its $else or
// $end. The else-part starts past the 5 bytes of "$else", or is empty (from equals to) when there
// is no $else. owned_ stays empty, so this parser reads the enclosing one's bytes.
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
    text_ = enclosing.text_ + from;
    length_ = to - from;
}

// The scan cache moves too; the source is left with no text, so it is not ok.
R_A_Parser::R_A_Parser(R_A_Parser&& other) noexcept
    : owned_(std::move(other.owned_)),
      text_(other.text_),
      position_(other.position_),
      length_(other.length_),
      scannedFrom_(other.scannedFrom_),
      scannedElse_(other.scannedElse_),
      scannedEnd_(other.scannedEnd_) {
    other.text_ = nullptr;
    other.length_ = other.position_ = 0;
}

std::string_view R_A_Parser::readText() {
    if (!isMore()) return {};
    const char* from = text_ + position_;
    // memchr is bounded by the bytes left, never past length_.
    const void* dollar = std::memchr(from, '$', static_cast<size_t>(length_ - position_));
    int n = dollar ? static_cast<int>(static_cast<const char*>(dollar) - from) : length_ - position_;
    position_ += n;
    return std::string_view(from, static_cast<size_t>(n));
}

int R_A_Parser::readCommand(char* buffer) {
    int n = 0;
    if (isMore() && text_[position_] == '$') {
        ++position_;
        buffer[n++] = '$';
    } else if (isMore() && text_[position_] == '(') {
        // At most 40 bytes; when no ')' comes within them, the byte that follows is consumed
        // whatever it is.
        ++position_;
        while (isMore() && n < kMaxCommand && text_[position_] != ')') buffer[n++] = text_[position_++];
        if (isMore()) ++position_;  // the ending byte, normally ')'
    } else {
        // room is bounded by the bytes left, so from[n] never reads past the text.
        int room = std::min(kMaxCommand, length_ - position_);
        const char* from = text_ + position_;
        while (n < room && isNameLetter(from[n])) buffer[n] = from[n], ++n;
        position_ += n;
    }
    buffer[n] = 0;
    return n;
}

bool R_A_Parser::findBlock(int& elsePos, int& endPos) {
    elsePos = endPos = -1;
    if (!isOk()) return false;
    // A block found before from the same position is answered from the cache.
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
        // $if and $for nest, and each $end closes one of them first. In "$if a $else b $end $else
        // c $end", the inner $else is skipped at depth 1, and the second $else and $end are taken
        // at depth 0. A later $else at depth 0 replaces an earlier one.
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
    // The result is cached even when no $end was found; then elsePos is reported as -1.
    scannedFrom_ = position_;
    scannedElse_ = endPos >= 0 ? elsePos : -1;
    scannedEnd_ = endPos;
    if (endPos < 0) elsePos = -1;
    return endPos >= 0;
}

void R_A_Parser::skipBlock() {
    int elsePos, endPos;
    // 4 is the length of "$end", so the position lands on the byte after it.
    if (findBlock(elsePos, endPos)) position_ = endPos + 4;
}
