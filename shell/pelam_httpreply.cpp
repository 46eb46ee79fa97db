// Reply heads of the local HTTP server (see pelam_httpreply.h).
#include "pelam_httpreply.h"

#include <vector>

namespace pelam_http {

// head("200 OK", {{"Content-Type", "text/html"}}) gives "HTTP/1.1 200 OK\r\nContent-Type:
// text/html\r\n\r\n".
std::string head(std::string_view status, std::span<const Field> fields) {
    std::string text = "HTTP/1.1 ";
    text += status;
    text += "\r\n";
    for (const Field& field : fields) {
        text += field.name;
        text += ": ";
        text += field.value;
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string head(std::string_view status, std::initializer_list<Field> fields) {
    return head(status, std::span<const Field>(fields.begin(), fields.size()));
}

std::string reply(std::string_view status, std::string_view contentType, std::string_view body,
                  std::initializer_list<Field> extra) {
    // Field holds string_views, so the length text lives in this named string until head has
    // copied it.
    std::string length = std::to_string(body.size());
    // The caller's extra fields come first, then the three fixed ones.
    std::vector<Field> fields(extra);
    fields.insert(fields.end(),
                  {{"Content-Type", contentType}, {"Content-Length", length}, {"Connection", "close"}});
    std::string text = head(status, fields);
    text += body;
    return text;
}

std::string plainReply(std::string_view status, std::string_view text) {
    std::string body(text);
    // The CR LF is part of the body and so of Content-Length: "Not found" gives a length of 11.
    body += "\r\n";
    return reply(status, "text/plain", body);
}

}  // namespace pelam_http
