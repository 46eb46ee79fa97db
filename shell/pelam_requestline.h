// The path of one HTTP request, taken from its request line: for "GET " the
// path and query as sent, for "POST " the path, "?" and the form body, so
// that both read the same to the request parameters. The method must open
// the request; "GET " further on in it counts for nothing.
#pragma once

#include <string>
#include <string_view>

class Pelam_RequestLine {
public:
    enum class Method {
        Get,
        Post,
        Other,      // another method word (capital letters and a blank)
        Malformed,  // the request does not open with a method word
    };

    // request: the received bytes; the text ends at the first zero byte.
    explicit Pelam_RequestLine(std::string_view request);
    Method getMethod() const { return method_; }
    // The path; empty when the request is neither "GET " nor "POST ".
    const std::string& getPath() const { return path_; }

    // Position after the first empty line at or after from: a line feed that
    // follows a line feed with nothing but carriage returns between them;
    // npos when there is none. This is where a request's body begins.
    static size_t afterEmptyLine(std::string_view text, size_t from);

private:
    Method method_ = Method::Malformed;
    std::string path_;
};
