// R_XMLErrorReporter: the sink of the XML reader's error lines. Loaders pass
// one to the reader; the reader formats each message completely (line prefix
// included) and hands it over as one text.
#pragma once

#include <string_view>

class R_XMLErrorReporter {
public:
    virtual ~R_XMLErrorReporter() = default;
    // Receives one complete message, without a line end.
    virtual void report(std::string_view message) = 0;
};
