// Short fixed replies of the local HTTP server (refusals and "not found"):
// a status line, a plain-text body with its length, and the connection closed.
#pragma once

#include <string>
#include <string_view>

namespace pelam_http {

// "HTTP/1.1 <status>" with text/plain content <text> CR LF.
inline std::string plainReply(std::string_view status, std::string_view text) {
    std::string body(text);
    body += "\r\n";
    std::string reply = "HTTP/1.1 ";
    reply += status;
    reply += "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n";
    return reply + body;
}

}  // namespace pelam_http
