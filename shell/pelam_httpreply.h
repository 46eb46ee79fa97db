// The heads of the local HTTP server's replies, built in one place: the status
// line, the header fields in the order given, and the empty line. Also the
// short fixed replies (refusals, redirects and "not found"): a body with its
// length, and the connection closed.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace pelam_http {

struct Field {
    std::string_view name;
    std::string_view value;
};

// "HTTP/1.1 <status>" CR LF, "<name>: <value>" CR LF for each field, CR LF.
std::string head(std::string_view status, std::span<const Field> fields);
std::string head(std::string_view status, std::initializer_list<Field> fields);

// The head of "HTTP/1.1 <status>" with the extra fields, the content type,
// the body's length and "Connection: close", then the body.
std::string reply(std::string_view status, std::string_view contentType, std::string_view body,
                  std::initializer_list<Field> extra = {});

// "HTTP/1.1 <status>" with text/plain content <text> CR LF.
std::string plainReply(std::string_view status, std::string_view text);

}  // namespace pelam_http
