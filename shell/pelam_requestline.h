// The path of one HTTP request, taken from its request line: for "GET " the
// path and query as sent, for "POST " the path, "?" and the form body, so
// that both read the same to the request parameters.
#pragma once

#include <string>
#include <string_view>

class Pelam_RequestLine {
public:
    // request: the received bytes; the text ends at the first zero byte.
    explicit Pelam_RequestLine(std::string_view request);
    // The path; empty when the request is neither "GET " nor "POST ".
    const std::string& getPath() const { return path_; }

    // Position after the first empty line at or after from: a line feed that
    // follows a line feed with nothing but carriage returns between them;
    // npos when there is none. This is where a request's body begins.
    static size_t afterEmptyLine(std::string_view text, size_t from);

private:
    std::string path_;
};
