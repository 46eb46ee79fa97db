// R_TextTranslator: checks the inline markup of one paragraph of a knowledge
// text at load time and turns it into the paragraph's compact internal form:
// "b" and "i" spans become backslash "b"/"c" and "i"/"j", a standalone
// "value var=..." becomes backslash "V" name backslash, "link target=..."
// backslash "L" target backslash, "external target=..." backslash "E" target
// backslash. A backslash of the source becomes "/", so a backslash in the
// internal form always starts an escape. Runs of white space become one blank.
// Translation happens at construction; errors go to the reporter (if any),
// each as "error <what> processing element <name>", and clear the ok flag.
#pragma once

#include <string>
#include <string_view>

#include "r_xmlparameters.h"

class R_File;
class R_XMLErrorReporter;

class R_TextTranslator {
public:
    R_TextTranslator(std::string_view source, const R_File& file, R_XMLErrorReporter* reporter);

    bool isOk() const { return ok_; }
    // The internal form (meaningful only when ok).
    const std::string& result() const { return out_; }

private:
    void processTag(std::string tag);
    void beginTag(const std::string& tag);
    void endTag(const std::string& tag);
    void standaloneTag(const std::string& tag);
    void flushText();
    void report(std::string_view what, std::string_view element, bool endTag = false);

    const R_File& file_;
    R_XMLErrorReporter* reporter_;
    std::string out_;
    std::string text_;  // plain text not yet written
    R_XMLParameters tags_;
    bool bold_ = false;
    bool italic_ = false;
    bool ok_ = true;
};
