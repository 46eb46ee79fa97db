// Request-line extraction. A path ends at the first byte that reads as a
// signed char of 32 or less: a blank, a line end, any control character and
// every byte of 128 and up.
#include "pelam_requestline.h"

namespace {

bool endsPath(char c) { return static_cast<signed char>(c) <= 32; }

// The bytes from pos up to the first path-ending byte.
std::string_view wordAt(std::string_view text, size_t pos) {
    size_t end = pos;
    while (end < text.size() && !endsPath(text[end])) ++end;
    return text.substr(pos, end - pos);
}

}  // namespace

size_t Pelam_RequestLine::afterEmptyLine(std::string_view text, size_t from) {
    bool lineFeedSeen = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (lineFeedSeen) return i + 1;
            lineFeedSeen = true;
        } else if (text[i] != '\r') {
            lineFeedSeen = false;
        }
    }
    return std::string_view::npos;
}

Pelam_RequestLine::Pelam_RequestLine(std::string_view request) {
    std::string_view text = request.substr(0, request.find('\0'));
    if (text.substr(0, 4) == "GET ") {
        method_ = Method::Get;
        path_ = wordAt(text, 4);
        return;
    }
    if (text.substr(0, 5) != "POST ") {
        size_t letters = 0;
        while (letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z') ++letters;
        bool word = letters > 0 && letters < text.size() && text[letters] == ' ';
        method_ = word ? Method::Other : Method::Malformed;
        return;
    }
    method_ = Method::Post;
    std::string_view path = wordAt(text, 5);
    path_.assign(path);
    path_ += '?';
    size_t body = afterEmptyLine(text, 5 + path.size());
    if (body == std::string_view::npos) return;
    while (body < text.size() && endsPath(text[body])) ++body;
    path_ += wordAt(text, body);
}
