// R_XMLInputFile (see r_xmlinputfile.h).
#include "r_xmlinputfile.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"
#include "r_pathutil.h"
#include "r_xmlencoding.h"

namespace {
// Drops, in place, every CR that stands directly before an LF, moving the
// stretches between them with memmove.
void dropCrBeforeLf(std::string& data) {
    char* begin = data.data();
    char* end = begin + data.size();
    char* out = nullptr;  // where the next kept stretch goes, once a CR was dropped
    char* from = begin;
    for (char* cr; (cr = static_cast<char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)))) != nullptr;) {
        if (cr + 1 == end || cr[1] != '\n') {
            // A CR not before an LF stays: it belongs to the stretch.
            if (out) {
                std::memmove(out, from, static_cast<size_t>(cr + 1 - from));
                out += cr + 1 - from;
                from = cr + 1;
            } else {
                from = cr + 1;
            }
            continue;
        }
        if (out) {
            std::memmove(out, from, static_cast<size_t>(cr - from));
            out += cr - from;
        } else {
            out = cr;
        }
        from = cr + 1;
    }
    if (!out) return;
    std::memmove(out, from, static_cast<size_t>(end - from));
    out += end - from;
    data.resize(static_cast<size_t>(out - begin));
}
}  // namespace

R_XMLInputFile::R_XMLInputFile(const std::string& filename, bool (*keepAsIs)(std::string_view encoding)) {
    if (!readWholeFile(filename, data_)) return;
    dropCrBeforeLf(data_);
    open_ = true;
    r_xml::Decoding decoding = r_xml::toWindows1250(data_, keepAsIs);
    encoding_ = std::move(decoding.encoding);
    if (decoding.error.empty()) return;
    encodingError_ = std::move(decoding.error);
    auto at = data_.begin() + static_cast<std::ptrdiff_t>(std::min(decoding.errorAt, data_.size()));
    encodingErrorLine_ = 1 + static_cast<int>(std::count(data_.begin(), at, '\n'));
}

std::string R_XMLInputFile::takeRest() {
    std::string rest = pos_ == 0 ? std::move(data_) : data_.substr(pos_);
    data_.clear();
    pos_ = 0;
    return rest;
}

char R_XMLInputFile::getChar() {
    R_REQUIRE(canRead(), "canRead()");
    char c = data_[pos_++];
    if (c == '\n') ++line_;
    return c;
}
