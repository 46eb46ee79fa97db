// URL helpers (see r_urlutil.h).
#include "r_urlutil.h"

#include "r_pathutil.h"
#include "r_textutil.h"

// Digits past 15 are never reached from appendPercentEscape, whose halves of a byte run 0 to 15; a
// value such as 36 or -1 gives '-'.
char HexDigit(int value) {
    if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
    if (value >= 10 && value <= 35) return static_cast<char>('A' + value - 10);
    return '-';
}

// The byte is taken unsigned, so a high byte such as 0xE9 splits into 14 and 9 and gives "%E9".
void appendPercentEscape(std::string& out, char c) {
    unsigned char b = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(HexDigit(b >> 4));
    out.push_back(HexDigit(b & 15));
}

bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Two characters must follow the '%': for "a%4" i is 1 and i + 2 equals the size, so the
        // input is refused.
        if (i + 2 >= in.size()) return false;
        int hi = r_text::hexDigitValue(in[i + 1]), lo = r_text::hexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

namespace {
bool keptInFileUrl(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    std::string_view kept = "-_()[]{}.:";
    return kept.find(c) != std::string_view::npos;
}
}  // namespace

std::string PathToFileUrl(std::string_view path) {
    std::string url = "file://";
    if (path.empty() || !isPathSeparator(path[0])) url.push_back('/');
    for (char c : path) {
        if (isPathSeparator(c)) {
            url.push_back('/');
        } else if (keptInFileUrl(c)) {
            url.push_back(c);
        } else {
            appendPercentEscape(url, c);
        }
    }
    return url;
}
