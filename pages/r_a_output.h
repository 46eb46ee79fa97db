// R_A_Output: where the page advisor writes a page: begin, the page's bytes
// (one by one or a run at a time), end. It also takes the advisor's error reports and the names of
// temporary files that a page produced. The shell implements it.
#pragma once

#include <string_view>

class R_A_Output {
public:
    // Error codes of error().
    static constexpr int kNotInitialized = 0;
    static constexpr int kTooDeepRecurse = 1;
    // A template text that the interpreter cannot run: a block without its
    // $end (its words are "not initialized" as well).
    static constexpr int kTemplateNotReady = 2;
    static constexpr int kWrongSourceFile = 3;
    static constexpr int kUnknownCommand = 4;
    static constexpr int kXmlError = 5;
    static constexpr int kPictureNotSaved = 6;

    virtual ~R_A_Output() = default;
    // Reports an error of page generation; text may be null.
    virtual void error(int code, const char* text) = 0;
    virtual void begin() = 0;
    virtual void putChar(char c) = 0;
    // The bytes of text, as putChar of each in turn; a sink that can take a
    // run of bytes at once overrides it.
    virtual void putText(std::string_view text) {
        for (char c : text) putChar(c);
    }
    virtual void end() = 0;
    // A temporary file that a page refers to; it is deleted later. A file
    // registered again counts as the newest.
    virtual void addTempFile(std::string_view name) = 0;
    // True when name is a temporary file registered here that is still kept
    // (not yet deleted for room) and is still the file registered: the same
    // regular file, unchanged, never a link put in its place. A page may then
    // refer to it again. A sink that keeps no files answers false.
    virtual bool keepsTempFile(std::string_view name) const {
        (void)name;
        return false;
    }
};
