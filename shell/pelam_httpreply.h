// Short fixed replies of the local HTTP server (refusals, redirects and "not
// found"): a status line, a body with its length, and the connection closed.
#pragma once

#include <string>
#include <string_view>

namespace pelam_http {

// "HTTP/1.1 <status>" with further header lines (each ending in CR LF), the
// content type and the body with its length.
inline std::string reply(std::string_view status, std::string_view contentType, std::string_view body,
                         std::string_view headers = {}) {
    std::string text = "HTTP/1.1 ";
    text += status;
    text += "\r\n";
    text += headers;
    text += "Content-Type: ";
    text += contentType;
    text += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    text += body;
    return text;
}

// "HTTP/1.1 <status>" with text/plain content <text> CR LF.
inline std::string plainReply(std::string_view status, std::string_view text) {
    std::string body(text);
    body += "\r\n";
    return reply(status, "text/plain", body);
}

}  // namespace pelam_http
