// R_A_ErrorReporter: an XML error reporter that collects the messages into one
// text, each followed by "\n", for showing them to the user afterwards.
// Invariant: the collected text stays below 2048 bytes; a message that would
// reach that size is dropped whole (later, shorter ones are still kept).
#pragma once

#include <string>

#include "r_xmlerrorreporter.h"

class R_A_ErrorReporter : public R_XMLErrorReporter {
public:
    static constexpr size_t kMaxText = 2048;

    void report(std::string_view message) override;
    const std::string& getText() const { return text_; }

private:
    std::string text_;
};
