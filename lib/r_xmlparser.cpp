// R_XMLParser: the reader's main loop and the handling of each tag class
// (see r_xmlparser.h).
#include "r_xmlparser.h"

#include "r_assert.h"
#include "r_xmlentities.h"
#include "r_xmlerrorreporter.h"
#include "r_xmlinputfile.h"
#include "r_xmlinputstring.h"
#include "r_xmlrecipient.h"

namespace {
const std::string kNoText;
}

R_XMLParser::R_XMLParser(int size, R_XMLErrorReporter* reporter)
    : reporter_(reporter), buffer_(size > 0 ? static_cast<size_t>(size) : 0) {}

bool R_XMLParser::parseFile(const std::string& file, R_XMLRecipient& recipient) {
    R_REQUIRE(!file.empty(), "file && strlen((char*)file) > 0");
    R_XMLInputFile input(file);
    return parse(input, recipient);
}

bool R_XMLParser::parseString(std::string_view text, R_XMLRecipient& recipient) {
    R_XMLInputString input(text);
    return parse(input, recipient);
}

bool R_XMLParser::parseFile(const std::string& file, R_XMLRecipient& recipient,
                            std::span<const char* const> codes) {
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
    std::string message;
    if (line_ >= 2) message = "(" + std::to_string(line_) + ") ";
    message.append(text);
    if (message.size() > kMaxMessage) message.resize(kMaxMessage);
    reporter_->report(message);
}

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

bool R_XMLParser::parse(R_XMLInput& input, R_XMLRecipient& recipient) {
    errorFlag_ = false;
    collecting_ = false;
    collectCode_ = -1;
    buffer_.reset();
    params_.clear();
    line_ = input.getLine();
    if (!input.canRead()) {
        fail("no input data");
        return false;
    }
    std::string tag;
    bool inTag = false;
    bool stopped = false;
    while (!stopped && input.canRead()) {
        line_ = input.getLine();
        char c = input.getChar();
        stopped = true;
        if (c == '\0') {
            fail("unexpected NUL char");
        } else if (!buffer_.append(c)) {
            failf("too long element text <%s>%s", params_.getStack().at(collectDepth_ - 1), "");
        } else if (inTag && tag.size() >= buffer_.getLimit()) {
            fail("too long tag");
        } else if (c == '<' && inTag) {
            fail("unexpected opening char");
        } else if (c == '>' && !inTag) {
            fail("unexpected closing char");
        } else if (c == '<') {
            inTag = true;
            tag.assign(1, '<');
            stopped = false;
        } else if (c == '>') {
            tag += c;
            inTag = false;
            stopped = !processTag(tag, recipient);
        } else {
            if (inTag) tag += c;
            stopped = false;
        }
    }
    if (!stopped) {
        if (inTag)
            fail("unfinished tag");
        else if (params_.getStack().notEmpty())
            fail("unfinished structure (missing end tags)");
    }
    buffer_.reset();
    params_.clear();
    collecting_ = false;
    return !errorFlag_;
}

bool R_XMLParser::processTag(const std::string& tag, R_XMLRecipient& recipient) {
    switch (R_XMLParameters::checkTag(tag)) {
        case R_XMLParameters::elementBegin: return beginTag(tag, recipient);
        case R_XMLParameters::elementEnd: return endTag(tag, recipient);
        case R_XMLParameters::elementStandalone: standaloneTag(tag, recipient); return true;
        case R_XMLParameters::ignored: return true;
        default: failf("wrong tag type [%s]%s", tag, ""); return false;
    }
}

void R_XMLParser::dispatch(R_XMLRecipient& recipient, int code, const std::string& text, const char* format,
                           const std::string& name) {
    const char* problem = recipient.process(code, text, params_);
    if (problem) failf(format, name, problem);
}

bool R_XMLParser::beginTag(const std::string& tag, R_XMLRecipient& recipient) {
    std::string name = params_.pushElement(tag);
    // Inside a collected text inner markup is only text.
    if (collecting_) return true;
    const R_XMLStack& stack = params_.getStack();
    int openCode = recipient.findCode(stack.path(':', '<'));
    if (openCode >= 0) dispatch(recipient, openCode, kNoText, "data error opening block <%s...>: %s", name);
    int code = recipient.findCode(stack.path(':'));
    if (code >= 0) {
        collecting_ = true;
        collectCode_ = code;
        collectDepth_ = stack.getCount();
        buffer_.startReading();
    }
    return true;
}

bool R_XMLParser::endTag(const std::string& tag, R_XMLRecipient& recipient) {
    std::string name = R_XMLParameters::elementName(tag);
    const R_XMLStack& stack = params_.getStack();
    int closeCode = recipient.findCode(stack.path(':', '>'));
    if (!stack.notEmpty() || stack.top() != name) {
        failf("wrong structure: %s%s", name, "");
        return false;
    }
    // Collection ends at the end tag of the collecting element itself, found
    // by depth, so a nested element of the same name does not end it.
    if (collecting_ && stack.getCount() == collectDepth_) {
        collecting_ = false;
        buffer_.stopReading();
        const std::string& raw = buffer_.getText();
        // A text without inner markup is final and is decoded here; raw inner
        // markup is decoded by the reader that reads it again.
        std::string text = raw.find('<') == std::string::npos ? r_xml::decodeEntities(raw) : raw;
        buffer_.reset();
        dispatch(recipient, collectCode_, text, "data error closing block </%s>: %s", name);
    }
    if (closeCode >= 0) dispatch(recipient, closeCode, kNoText, "data error processing block <%s>: %s", name);
    params_.popElement();
    return true;
}

void R_XMLParser::standaloneTag(const std::string& tag, R_XMLRecipient& recipient) {
    std::string name = params_.pushElement(tag);
    int code = recipient.findCode(params_.getStack().path(':'));
    if (code >= 0)
        dispatch(recipient, code, kNoText, "data error processing standalone tag <%s../>: %s", name);
    params_.popElement();
}
