// R_XMLParser: the tag-level XML reader. It builds no tree: it walks the input
// once, keeps the stack of open elements with their attributes, and calls the
// recipient's process() for every registered path (see r_xmlrecipient.h).
// Everything inside an element whose text is collected reaches the recipient
// raw, markup included, so the recipient can read it again with a reader of
// its own. Errors go, one formatted line each, to an optional reporter.
// State: each parse starts by clearing the error flag, the stack, the
// attributes and the collector (parse); report() sets the error flag.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "r_xmlbuffer.h"
#include "r_xmlparameters.h"

class R_XMLErrorReporter;
class R_XMLInput;
class R_XMLRecipient;

class R_XMLParser {
public:
    // Longest message handed to the reporter; longer ones are cut.
    static constexpr size_t kMaxMessage = 255;

    // size: the collector's initial room (8192 throughout the system; longer
    // texts are collected too, up to the collector's limit). The reporter is
    // not owned and may be nullptr, then messages are dropped.
    explicit R_XMLParser(int size = 8192, R_XMLErrorReporter* reporter = nullptr);

    // Reads a file (precondition "file && strlen((char*)file) > 0"); true when
    // no error was reported.
    bool parseFile(const std::string& file, R_XMLRecipient& recipient);
    // Reads a text up to its end or first NUL; true when no error was reported.
    bool parseString(std::string_view text, R_XMLRecipient& recipient);
    bool parse(R_XMLInput& input, R_XMLRecipient& recipient);
    // parseFile and parseString with paths registered on the recipient under
    // codes 0, 1, ... for this parse only (the recipient has no table before).
    bool parseFile(const std::string& file, R_XMLRecipient& recipient, std::span<const char* const> codes);
    bool parseFile(const std::string& file, R_XMLRecipient& recipient,
                   std::initializer_list<const char*> codes) {
        return parseFile(file, recipient, std::span<const char* const>(codes.begin(), codes.size()));
    }
    bool parseString(std::string_view text, R_XMLRecipient& recipient, std::span<const char* const> codes);
    bool parseString(std::string_view text, R_XMLRecipient& recipient,
                     std::initializer_list<const char*> codes) {
        return parseString(text, recipient, std::span<const char* const>(codes.begin(), codes.size()));
    }

    // Hands text to the reporter, prefixed "(n) " when it arose on line 2 or
    // later of a file, cut to kMaxMessage characters. Does not set the error flag.
    void error(std::string_view text);
    // Replaces the first two "%s" of format by name and detail, then error.
    void errorf(const char* format, std::string_view name, std::string_view detail);

    // The longest element text or tag that is read (default 64 MiB); beyond it
    // the parse fails with "too long element text" or "too long tag".
    void setTextLimit(size_t limit) { buffer_.setLimit(limit); }

private:
    bool processTag(const std::string& tag, R_XMLRecipient& recipient);
    bool beginTag(const std::string& tag, R_XMLRecipient& recipient);
    bool endTag(const std::string& tag, R_XMLRecipient& recipient);
    void standaloneTag(const std::string& tag, R_XMLRecipient& recipient);
    // Calls process and reports its error text with format (name inserted).
    void dispatch(R_XMLRecipient& recipient, int code, const std::string& text, const char* format,
                  const std::string& name);
    void fail(std::string_view text);
    void failf(const char* format, std::string_view name, std::string_view detail);

    R_XMLErrorReporter* reporter_;
    R_XMLParameters params_;
    R_XMLBuffer buffer_;
    int line_ = 0;
    bool errorFlag_ = false;
    // Collection state: on while collecting the text of the element at
    // collectDepth_ (its stack count) under collectCode_.
    bool collecting_ = false;
    int collectDepth_ = 0;
    int collectCode_ = -1;
};
