// Line reader of key = value settings files (see r_a_setupreader.h).
// A line is read whole; a line longer than any entry can use is cut, and its
// tail is dropped rather than read as a further line.
#include "r_a_setupreader.h"

#include "r_textutil.h"

namespace {
// Longest part of one line that is kept: more than a key and a full value
// written with an escape before every character can take.
constexpr size_t kMaxLine = 4 * R_A_SetupReader::kMaxValue;

bool isBlankCode(char c) { return r_text::isNormSpace(c); }

bool isKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || r_text::isDigit(c) || c == '_' || c == '-' ||
           c == '.';
}

size_t skipBlanks(const std::string& s, size_t p) {
    while (p < s.size() && isBlankCode(s[p])) ++p;
    return p;
}

void trimTrailing(std::string& s) {
    size_t n = s.size();
    while (n > 0 && isBlankCode(s[n - 1])) --n;
    s.resize(n);
}

// A comment or blank line: no byte above code 32, or the first one is ';' or '#'.
bool isCommentOrBlank(const std::string& line) {
    for (char c : line) {
        if (static_cast<unsigned char>(c) > 32) return c == ';' || c == '#';
    }
    return true;
}
}  // namespace

R_A_SetupReader::R_A_SetupReader(const std::string& filename) {
    if (!filename.empty()) file_ = std::fopen(filename.c_str(), "rb");
}

R_A_SetupReader::~R_A_SetupReader() {
    if (file_) std::fclose(file_);
}

int R_A_SetupReader::getIntValue() const { return r_text::parseLeadingInt(value_); }

bool R_A_SetupReader::readLine(std::string& line, bool& ended) {
    line.clear();
    ended = false;
    bool any = false;
    bool cut = false;
    int c;
    while ((c = std::fgetc(file_)) != EOF) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        // A zero byte ends the line's text, as in a C string.
        if (c == 0) cut = true;
        if (!cut && line.size() < kMaxLine) line.push_back(static_cast<char>(c));
    }
    return any;
}

bool R_A_SetupReader::appendLine(const std::string& line, size_t pos, bool braced) {
    size_t p = skipBlanks(line, pos);
    while (p < line.size() && value_.size() < kMaxValue) {
        char c = line[p];
        if (c == '\\') {
            // The escaped character is taken literally; a lone '\' at the end
            // of the line escapes only the line end and is dropped.
            if (p + 1 < line.size()) value_.push_back(line[p + 1]);
            p += 2;
            continue;
        }
        if (braced && c == '}') return true;
        value_.push_back(c);
        ++p;
    }
    if (!braced) return false;
    // The value is full: a closing brace later on the line still closes it.
    for (; p < line.size(); ++p) {
        if (line[p] == '\\') {
            ++p;
        } else if (line[p] == '}') {
            return true;
        }
    }
    return false;
}

bool R_A_SetupReader::readEntry() {
    key_.clear();
    value_.clear();
    if (!file_) return false;
    std::string line;
    bool ended = false;
    while (readLine(line, ended)) {
        if (isCommentOrBlank(line)) continue;
        size_t p = skipBlanks(line, 0);
        std::string key;
        if (line[p] == '{') {
            size_t close = line.find('}', p + 1);
            if (close == std::string::npos) close = line.size();
            key = line.substr(p + 1, close - p - 1);
            p = close < line.size() ? close + 1 : close;
        } else {
            while (p < line.size() && isKeyChar(line[p])) key.push_back(line[p++]);
        }
        size_t eq = line.find('=', p);
        if (eq == std::string::npos) continue;
        if (key.size() > kMaxKey) key.resize(kMaxKey);
        key_ = key;

        p = skipBlanks(line, eq + 1);
        bool braced = p < line.size() && line[p] == '{';
        if (braced) ++p;
        bool closed = appendLine(line, p, braced);
        trimTrailing(value_);
        if (!braced || closed || !ended) return true;
        // A braced value goes on over the following lines, one line feed
        // between lines; it never starts or ends with a line feed.
        if (!value_.empty() && value_.size() < kMaxValue) value_.push_back('\n');
        while (readLine(line, ended)) {
            closed = appendLine(line, 0, true);
            trimTrailing(value_);
            if (closed || !ended) return true;
            if (!value_.empty() && value_.size() < kMaxValue) value_.push_back('\n');
        }
        // The file ended inside the braced value: the entry is lost.
        key_.clear();
        value_.clear();
        return false;
    }
    return false;
}
