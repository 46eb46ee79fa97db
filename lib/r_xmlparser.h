// R_XMLParser: the tag-level XML reader. It builds no tree: it walks the input
// once, keeps the stack of open elements with their attributes, and calls the
// recipient's process() for every registered path (see r_xmlrecipient.h).
// Everything inside an element whose text is collected reaches the recipient
// raw, markup included, so the recipient can read it again with a reader of
// its own (or have it read in the same pass: R_XMLRecipient::contentReader).
// Errors go, one formatted line each, to an optional reporter.
// The document is held whole and scanned in place: a collected text is the
// stretch of the document between its element's tags, and line numbers are
// counted only when a message needs one.
// State: each parse starts by clearing the error flag, the stack, the
// attributes and the collection state (parseText); fail() sets the error flag.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "r_xmlparameters.h"

class R_XMLErrorReporter;
class R_XMLInput;
class R_XMLRecipient;

class R_XMLParser {
public:
    // Longest message handed to the reporter; longer ones are cut.
    static constexpr size_t kMaxMessage = 255;
    // Element texts and tags longer than this make the parse fail rather than
    // exhaust memory.
    static constexpr size_t kDefaultLimit = size_t{64} << 20;
    // The deepest nesting of elements read; a deeper element fails the parse.
    static constexpr int kMaxDepth = 256;
    // The longest element name, and the longest element path (the names of
    // the open elements joined by ':'), that are read; a longer one fails the
    // parse. The system's names and paths are far shorter; the bounds keep
    // what a hostile file costs linear in its size.
    static constexpr size_t kMaxName = 255;
    static constexpr size_t kMaxPath = 4096;

    // size: the room a collector would reserve (8192 throughout the system);
    // texts are taken from the document, so any length up to the limit is
    // collected without it. The reporter is not owned and may be nullptr, then
    // messages are dropped.
    explicit R_XMLParser(int size = 8192, R_XMLErrorReporter* reporter = nullptr);

    // Reads a file (precondition "file && strlen((char*)file) > 0"), converted
    // to Windows-1250 from the encoding it declares (R_XMLInputFile); true
    // when no error was reported. A file that cannot be converted fails
    // before any event, with the reason on the line where it arose.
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
    void setTextLimit(size_t limit) { limit_ = limit; }

    // Files that declare an encoding that keepAsIs accepts are read as their
    // bytes stand, for a caller that converts their texts itself (the
    // predecessor's DOS code pages); nullptr, the default, accepts none.
    void setKeepAsIs(bool (*keepAsIs)(std::string_view encoding)) { keepAsIs_ = keepAsIs; }
    // The encoding that the file of the last parseFile declares; empty when
    // it declares none.
    const std::string& fileEncoding() const { return fileEncoding_; }

private:
    // The main loop over the whole document; lines are counted from firstLine
    // (0: the text has no lines).
    bool parseText(std::string_view text, int firstLine, R_XMLRecipient& recipient);
    // Sets line_ to the line of the character last read (at pos_).
    void updateLine();
    bool processTag(std::string_view tag, R_XMLRecipient& recipient);
    // False, with the parse failed, when an element of that name would nest
    // too deeply (nests: it opens a level) or make too long a path.
    bool admits(std::string_view name, bool nests);
    bool beginTag(std::string_view tag, R_XMLRecipient& recipient);
    bool endTag(std::string_view tag, R_XMLRecipient& recipient);
    bool standaloneTag(std::string_view tag, R_XMLRecipient& recipient);
    // The same inside an element whose content a content reader reads.
    bool contentBegin(std::string_view tag);
    bool contentEnd(const std::string& name);
    bool contentStandalone(std::string_view tag);
    // The collected text from start to the current tag, put into `into`:
    // decoded when it holds no inner markup, raw otherwise. nullptr, the
    // parse failed, when it references a character that Windows-1250 lacks:
    // a text is never handed over with '?' in its place.
    const std::string* collectedText(size_t start, std::string& into);
    // False, the parse failed, when the attributes just pushed reference a
    // character that Windows-1250 lacks.
    bool attributesHaveForms(R_XMLParameters& params);
    // The codes of the path of the stack's top element (opening, text and
    // closing event; -1 each where none is registered), looked up once for
    // each path met at that level and kept while the recipient's table stands.
    struct PathCodes {
        std::string path;
        int open = -1, text = -1, close = -1;
        bool valid = false;
    };
    static const PathCodes& codesFor(std::vector<PathCodes>& known, const R_XMLStack& stack,
                                     const R_XMLRecipient& recipient);
    // Calls process and reports its error text with format (name inserted).
    void dispatch(R_XMLRecipient& recipient, int code, const std::string& text, const char* format,
                  const std::string& name);
    void fail(std::string_view text);
    void failf(const char* format, std::string_view name, std::string_view detail);

    R_XMLErrorReporter* reporter_;
    R_XMLParameters params_;
    size_t limit_ = kDefaultLimit;
    bool (*keepAsIs_)(std::string_view encoding) = nullptr;
    std::string fileEncoding_;
    int line_ = 0;
    bool errorFlag_ = false;
    // A document read from a file or an input, kept until the next parse.
    std::string document_;
    // The document (while a parse runs; after it too when it has lines), the
    // position of the character last read and of the current tag's '<', and
    // the line count up to lineFrom_.
    std::string_view text_;
    int firstLine_ = 0;
    size_t pos_ = 0;
    size_t tagStart_ = 0;
    size_t lineFrom_ = 0;
    int lineCount_ = 0;
    // Collection state: on while collecting the text of the element at
    // collectDepth_ (its stack count) under collectCode_, from collectStart_.
    bool collecting_ = false;
    int collectDepth_ = 0;
    int collectCode_ = -1;
    size_t collectStart_ = 0;
    // The content reader of the collecting element (nullptr: none), with its
    // own view of the inner elements and its own collection state.
    R_XMLRecipient* content_ = nullptr;
    R_XMLParameters contentParams_;
    bool contentCollecting_ = false;
    int contentCollectDepth_ = 0;
    int contentCollectCode_ = -1;
    size_t contentCollectStart_ = 0;
    // Codes by level for the recipient and for the content reader (codesFor).
    std::vector<PathCodes> pathCodes_;
    std::vector<PathCodes> contentPathCodes_;
    // The texts handed to the recipients, kept for their room.
    std::string textBuffer_;
    std::string contentTextBuffer_;
};
