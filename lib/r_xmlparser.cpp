// R_XMLParser: the reader's main loop and the handling of each tag class
// (see r_xmlparser.h).
#include "r_xmlparser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "r_assert.h"
#include "r_xmlentities.h"
#include "r_xmlerrorreporter.h"
#include "r_xmlinputfile.h"
#include "r_xmlrecipient.h"

namespace {
// An empty text for the opening, closing and standalone events; being static, the reference handed
// to process stays valid.
const std::string kNoText;

// The characters that end a run of plain characters: '<', '>' and NUL.
struct StopChars {
    // Table lookup for the bytes the word loop leaves over, and for every byte on big-endian
    // machines.
    bool is[256] = {};
    constexpr StopChars() {
        is[static_cast<unsigned char>('<')] = true;
        is[static_cast<unsigned char>('>')] = true;
        is[0] = true;
    }
};
constexpr StopChars kStop;

// The position of the first '<', '>' or NUL in s[from, to), or to. Eight
// bytes at a time where the machine is little-endian: a byte is '<' or '>'
// when it is 0x3E with bit 1 set, and a word's lowest zero byte is found
// exactly by the borrow trick.
size_t findStop(const unsigned char* s, size_t from, size_t to) {
    size_t j = from;
    // countr_zero maps the lowest-addressed byte to the lowest bits only on little-endian
    // machines.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        constexpr uint64_t kHighs = 0x8080808080808080ULL;
        for (; j + 8 <= to; j += 8) {
            uint64_t w;
            std::memcpy(&w, s + j, 8);
            // Setting bit 1 turns '<' (0x3C) and '>' (0x3E) both into 0x3E; the XOR then makes
            // those bytes, and only those, zero.
            uint64_t angle = (w | (kOnes * 0x02)) ^ (kOnes * 0x3E);
            // The left half flags the zero bytes of angle ('<' and '>'), the right half the zero
            // bytes of w (NUL); each sets the high bit of its byte.
            uint64_t hit = ((angle - kOnes) & ~angle & kHighs) | ((w - kOnes) & ~w & kHighs);
            // A hit in byte 2 sets bit 23: 23 >> 3 is 2, so j + 2 is returned.
            if (hit) return j + static_cast<size_t>(std::countr_zero(hit) >> 3);
        }
    }
    while (j < to && !kStop.is[s[j]]) ++j;
    return j;
}
}  // namespace

// The size is not used: texts are taken from the document and need no reserved room.
R_XMLParser::R_XMLParser(int, R_XMLErrorReporter* reporter) : reporter_(reporter) {}

bool R_XMLParser::parseFile(const std::string& file, R_XMLRecipient& recipient) {
    R_REQUIRE(!file.empty(), "file && strlen((char*)file) > 0");
    R_XMLInputFile input(file, keepAsIs_);
    fileEncoding_ = input.encoding();
    // When the file cannot be converted, nothing of it is parsed.
    if (!input.encodingError().empty()) {
        // Nothing of the file is read; the message names the line of the
        // first byte that could not be converted.
        errorFlag_ = true;
        // With firstLine_ 0, updateLine leaves line_ alone, so the message keeps the line of the
        // byte that failed.
        text_ = {};
        firstLine_ = 0;
        line_ = input.encodingErrorLine();
        error(input.encodingError());
        return false;
    }
    // The line is taken before takeRest; document_ then owns the characters that text_ views
    // during the parse.
    int firstLine = input.getLine();
    document_ = input.takeRest();
    return parseText(document_, firstLine, recipient);
}

bool R_XMLParser::parseString(std::string_view text, R_XMLRecipient& recipient) {
    return parseText(text.substr(0, text.find('\0')), 0, recipient);
}

bool R_XMLParser::parse(R_XMLInput& input, R_XMLRecipient& recipient) {
    int firstLine = input.getLine();
    document_.clear();
    while (input.canRead()) document_ += input.getChar();
    return parseText(document_, firstLine, recipient);
}

void R_XMLParser::updateLine() {
    // Only a document of the parser's own has lines, so it is still there
    // when a message follows the parse.
    if (firstLine_ <= 0) return;
    // LFs are counted only from lineFrom_ on, so many messages in one parse cost one pass over the
    // text; with firstLine 1, LFs at 5 and 9 and pos_ 10, line_ becomes 3.
    if (pos_ > lineFrom_) {
        lineCount_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(lineFrom_),
                                                  text_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
        lineFrom_ = pos_;
    }
    line_ = lineCount_;
}

bool R_XMLParser::parseFile(const std::string& file, R_XMLRecipient& recipient,
                            std::span<const char* const> codes) {
    // The scope lives across the nested call, so the codes stand registered for that one parse.
    R_XMLRecipient::CodeScope scope(recipient, codes);
    return parseFile(file, recipient);
}

bool R_XMLParser::parseString(std::string_view text, R_XMLRecipient& recipient,
                              std::span<const char* const> codes) {
    R_XMLRecipient::CodeScope scope(recipient, codes);
    return parseString(text, recipient);
}

void R_XMLParser::error(std::string_view text) {
    if (!reporter_) return;
    updateLine();
    std::string message;
    if (line_ >= 2) message = "(" + std::to_string(line_) + ") ";
    message.append(text);
    // The cut counts the prefix as well.
    if (message.size() > kMaxMessage) message.resize(kMaxMessage);
    reporter_->report(message);
}

// For "wrong structure: %s%s" with name "b" and detail "", the message is "wrong structure: b"; a
// third "%s" stays as it stands, as does a '%' not followed by 's'.
void R_XMLParser::errorf(const char* format, std::string_view name, std::string_view detail) {
    std::string message;
    std::string_view f(format);
    std::string_view args[2] = {name, detail};
    int used = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's' && used < 2) {
            message.append(args[used++]);
            ++i;
        } else {
            message += f[i];
        }
    }
    error(message);
}

void R_XMLParser::fail(std::string_view text) {
    errorFlag_ = true;
    error(text);
}

void R_XMLParser::failf(const char* format, std::string_view name, std::string_view detail) {
    errorFlag_ = true;
    errorf(format, name, detail);
}

// Only the error flag decides the result; a message alone does not fail the parse.
bool R_XMLParser::parseText(std::string_view text, int firstLine, R_XMLRecipient& recipient) {
    errorFlag_ = false;
    collecting_ = false;
    collectCode_ = -1;
    content_ = nullptr;
    contentCollecting_ = false;
    params_.clear();
    contentParams_.clear();
    // Recipients register their paths right before a parse.
    for (PathCodes& known : pathCodes_) known.valid = false;
    text_ = text;
    firstLine_ = firstLine;
    pos_ = 0;
    lineFrom_ = 0;
    lineCount_ = firstLine;
    line_ = firstLine;
    // An empty text fails at once, and stopped keeps the loop from running.
    if (text.empty()) fail("no input data");
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool inTag = false;
    bool stopped = text.empty();
    size_t i = 0;
    while (!stopped && i < n) {
        // The first position where a collected text or the open tag would
        // exceed the limit.
        size_t limitAt = n;
        // Compared as a difference so collectStart_ + limit_ cannot overflow: with limit 100,
        // collectStart_ 50 and n 1000, the scan stops at 150.
        if (collecting_ && limit_ < limitAt - collectStart_) limitAt = collectStart_ + limit_;
        // The tagStart_ check keeps the unsigned subtraction from wrapping.
        if (inTag && tagStart_ <= limitAt && limit_ < limitAt - tagStart_) limitAt = tagStart_ + limit_;
        // The scan's end never falls before i.
        limitAt = std::max(limitAt, i);
        size_t j = findStop(s, i, limitAt);
        // Text after the last stop char ends the loop with stopped still false, so the checks for
        // an unfinished tag or structure below run.
        if (j == n) {
            i = n;
            break;
        }
        // pos_ marks the stop char; line numbers and collectStart_ are taken from it.
        pos_ = j;
        i = j + 1;
        // Only a '<' opening a tag or a tag processed without error lets the loop go on.
        stopped = true;
        unsigned char c = s[j];
        if (c == '\0') {
            fail("unexpected NUL char");
        } else if (j == limitAt && collecting_ && j - collectStart_ >= limit_) {
            // collectDepth_ is the stack count of the collecting element, so collectDepth_ - 1 is
            // its level.
            failf("too long element text <%s>%s", params_.getStack().at(collectDepth_ - 1), "");
        } else if (j == limitAt && inTag && j - tagStart_ >= limit_) {
            fail("too long tag");
        } else if (c == '<' && inTag) {
            fail("unexpected opening char");
        } else if (c == '>' && !inTag) {
            fail("unexpected closing char");
        } else if (c == '<') {
            inTag = true;
            tagStart_ = j;
            stopped = false;
        } else {
            inTag = false;
            // The tag is handed over from its '<' to this '>', both included.
            stopped = !processTag(text.substr(tagStart_, j - tagStart_ + 1), recipient);
        }
    }
    if (!stopped) {
        // The message names the line of the last character.
        pos_ = n - 1;
        if (inTag)
            fail("unfinished tag");
        else if (params_.getStack().notEmpty())
            fail("unfinished structure (missing end tags)");
    }
    // A text without lines can be the caller's own, so the view is not kept past the parse.
    if (firstLine_ <= 0) text_ = {};
    params_.clear();
    contentParams_.clear();
    collecting_ = false;
    content_ = nullptr;
    contentCollecting_ = false;
    return !errorFlag_;
}

bool R_XMLParser::processTag(std::string_view tag, R_XMLRecipient& recipient) {
    int kind = R_XMLParameters::checkTag(tag);
    if (kind == R_XMLParameters::elementBegin || kind == R_XMLParameters::elementEnd ||
        kind == R_XMLParameters::elementStandalone) {
        // A name of more than kMaxName characters fails here, before it can enter any stack or
        // path.
        if (R_XMLParameters::nameOf(tag).size() > kMaxName) {
            fail("too long element name (more than " + std::to_string(kMaxName) + " characters)");
            return false;
        }
    }
    switch (kind) {
        case R_XMLParameters::elementBegin: return beginTag(tag, recipient);
        case R_XMLParameters::elementEnd: return endTag(tag, recipient);
        case R_XMLParameters::elementStandalone:
            // A standalone element opens no level, so only its path is bounded.
            return admits(R_XMLParameters::nameOf(tag), false) && standaloneTag(tag, recipient);
        // "<!" and "<?" tags are skipped without any event.
        case R_XMLParameters::ignored: return true;
        // A tag such as "<1>" gives "wrong tag type [<1>]".
        default: failf("wrong tag type [%s]%s", tag, ""); return false;
    }
}

void R_XMLParser::dispatch(R_XMLRecipient& recipient, int code, const std::string& text, const char* format,
                           const std::string& name) {
    // process returns nullptr on success; otherwise its text fails the parse, though the walk goes
    // on.
    const char* problem = recipient.process(code, text, params_);
    if (problem) failf(format, name, problem);
}

const std::string* R_XMLParser::collectedText(size_t start, std::string& into) {
    // From just after the collecting element's '>' to the '<' of its end tag: in "<a>x &amp;
    // y</a>" raw is "x &amp; y", decoded to "x & y".
    std::string_view raw = text_.substr(start, tagStart_ - start);
    // A text without inner markup is final and is decoded here; raw inner
    // markup is decoded by the reader that reads it again.
    if (raw.find('&') == std::string_view::npos || raw.find('<') != std::string_view::npos) {
        into.assign(raw);
        return &into;
    }
    unsigned long lacking = 0;
    into = r_xml::decodeEntities(raw, &lacking);
    if (lacking == 0) return &into;
    fail(r_xml::noFormMessage(lacking));
    return nullptr;
}

bool R_XMLParser::attributesHaveForms(R_XMLParameters& params) {
    // takeLacking resets the lacking character, so each pushed element is checked on its own.
    unsigned long lacking = params.takeLacking();
    if (lacking == 0) return true;
    fail(r_xml::noFormMessage(lacking));
    return false;
}

const R_XMLParser::PathCodes& R_XMLParser::codesFor(std::vector<PathCodes>& known, const R_XMLStack& stack,
                                                    const R_XMLRecipient& recipient) {
    // The cache is kept by stack level; one entry serves every element met at that level.
    size_t level = static_cast<size_t>(stack.getCount() - 1);
    if (known.size() <= level) known.resize(level + 1);
    PathCodes& codes = known[level];
    // A sibling with another name changes the path at the same level and forces a new lookup.
    if (!codes.valid || codes.path != stack.joined()) {
        codes.path = stack.joined();
        codes.open = recipient.findCode('<', codes.path);
        codes.text = recipient.findCode(codes.path);
        codes.close = recipient.findCode('>', codes.path);
        codes.valid = true;
    }
    return codes;
}

bool R_XMLParser::admits(std::string_view name, bool nests) {
    // Every open element is kept with its path: bounds on the nesting and
    // the path keep a hostile file from taking memory with the square of
    // its depth or of its names.
    const R_XMLStack& outer = params_.getStack();
    const R_XMLStack& inner = contentParams_.getStack();
    // Elements read by the content reader nest inside the outer ones, so both stacks count.
    int depth = outer.getCount() + (content_ ? inner.getCount() : 0);
    if (nests && depth >= kMaxDepth) {
        fail("elements nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
        return false;
    }
    // The ':' separators are counted: outer "a:b" with name "c" gives 3 + 1 + 1 = 5, the length of
    // "a:b:c"; the inner stack adds one more ':' joining it to the outer path.
    size_t path = outer.joined().size() + (content_ ? inner.joined().size() + 1 : 0) + 1 + name.size();
    if (path > kMaxPath) {
        fail("too long element path (more than " + std::to_string(kMaxPath) + " characters)");
        return false;
    }
    return true;
}

bool R_XMLParser::beginTag(std::string_view tag, R_XMLRecipient& recipient) {
    if (!admits(R_XMLParameters::nameOf(tag), true)) return false;
    // While a content reader reads, the outer stack does not grow; contentEnd gives the end tags
    // back to it.
    if (content_) return contentBegin(tag);
    std::string name = params_.pushElement(tag);
    if (!attributesHaveForms(params_)) return false;
    // Inside a collected text inner markup is only text.
    if (collecting_) return true;
    const R_XMLStack& stack = params_.getStack();
    const PathCodes& codes = codesFor(pathCodes_, stack, recipient);
    int openCode = codes.open;
    int code = codes.text;
    // The opening event comes before collection starts, with the element's attributes already on
    // the stack.
    if (openCode >= 0) dispatch(recipient, openCode, kNoText, "data error opening block <%s...>: %s", name);
    if (code >= 0) {
        collecting_ = true;
        collectCode_ = code;
        collectDepth_ = stack.getCount();
        // pos_ is at the begin tag's '>', so the text starts right after it.
        collectStart_ = pos_ + 1;
        // recipient.contentReader decides whether a second reader gets the content, nullptr
        // meaning none.
        content_ = recipient.contentReader(code);
        // The content's recipient has just registered its paths.
        for (PathCodes& known : contentPathCodes_) known.valid = false;
    }
    return true;
}

bool R_XMLParser::endTag(std::string_view tag, R_XMLRecipient& recipient) {
    std::string name = R_XMLParameters::elementName(tag);
    // Once the inner stack is empty, an end tag belongs to the outer stack again, such as the
    // collecting element's own.
    if (content_ && contentParams_.getStack().notEmpty()) return contentEnd(name);
    const R_XMLStack& stack = params_.getStack();
    // "<a></b>" fails here with "wrong structure: b".
    if (!stack.notEmpty() || stack.top() != name) {
        failf("wrong structure: %s%s", name, "");
        return false;
    }
    // Looked up before the pop, while the path still ends in this element.
    int closeCode = codesFor(pathCodes_, stack, recipient).close;
    // Collection ends at the end tag of the collecting element itself, found
    // by depth, so a nested element of the same name does not end it.
    if (collecting_ && stack.getCount() == collectDepth_) {
        // The content reader is dropped before the text event, so inner state does not reach the
        // next element.
        collecting_ = false;
        content_ = nullptr;
        contentParams_.clear();
        contentCollecting_ = false;
        // tagStart_ is this end tag's '<', where the collected text ends.
        const std::string* text = collectedText(collectStart_, textBuffer_);
        if (!text) return false;
        dispatch(recipient, collectCode_, *text, "data error closing block </%s>: %s", name);
    }
    // Text event, then closing event, then the pop: process still sees the element's attributes in
    // both.
    if (closeCode >= 0) dispatch(recipient, closeCode, kNoText, "data error processing block <%s>: %s", name);
    params_.popElement();
    return true;
}

bool R_XMLParser::standaloneTag(std::string_view tag, R_XMLRecipient& recipient) {
    if (content_) return contentStandalone(tag);
    std::string name = params_.pushElement(tag);
    if (!attributesHaveForms(params_)) return false;
    // The element is pushed and then popped, so process sees its attributes under its own path.
    int code = codesFor(pathCodes_, params_.getStack(), recipient).text;
    if (code >= 0)
        dispatch(recipient, code, kNoText, "data error processing standalone tag <%s../>: %s", name);
    params_.popElement();
    return true;
}

// ---- the content of an element read by a content reader ----
// As a second reader of the collected text would: its own stack from the
// element's content on, its own collection, and its errors unreported.

bool R_XMLParser::contentBegin(std::string_view tag) {
    contentParams_.pushElement(tag);
    if (!attributesHaveForms(contentParams_)) return false;
    // Inner markup of a text the content reader collects raises no events, as on the outer side.
    if (contentCollecting_) return true;
    const R_XMLStack& stack = contentParams_.getStack();
    const PathCodes& codes = codesFor(contentPathCodes_, stack, *content_);
    int openCode = codes.open;
    int code = codes.text;
    // The content reader's return is not looked at: its errors are not reported.
    if (openCode >= 0) content_->process(openCode, kNoText, contentParams_);
    if (code >= 0) {
        contentCollecting_ = true;
        contentCollectCode_ = code;
        contentCollectDepth_ = stack.getCount();
        contentCollectStart_ = pos_ + 1;
    }
    return true;
}

bool R_XMLParser::contentEnd(const std::string& name) {
    const R_XMLStack& stack = contentParams_.getStack();
    // endTag calls this only while the inner stack has an element, so top() has one to return.
    if (stack.top() != name) {
        failf("wrong structure: %s%s", name, "");
        return false;
    }
    int closeCode = codesFor(contentPathCodes_, stack, *content_).close;
    // Collection ends by depth, as in endTag, so a nested element of the same name does not end
    // it.
    if (contentCollecting_ && stack.getCount() == contentCollectDepth_) {
        contentCollecting_ = false;
        const std::string* text = collectedText(contentCollectStart_, contentTextBuffer_);
        if (!text) return false;
        content_->process(contentCollectCode_, *text, contentParams_);
    }
    // Text event, then closing event, then the pop, as on the outer side.
    if (closeCode >= 0) content_->process(closeCode, kNoText, contentParams_);
    contentParams_.popElement();
    return true;
}

bool R_XMLParser::contentStandalone(std::string_view tag) {
    contentParams_.pushElement(tag);
    if (!attributesHaveForms(contentParams_)) return false;
    int code = codesFor(contentPathCodes_, contentParams_.getStack(), *content_).text;
    // Only the text code counts for a standalone element, as in standaloneTag.
    if (code >= 0) content_->process(code, kNoText, contentParams_);
    contentParams_.popElement();
    return true;
}
