// The one output filter of pages: every text that comes from data (names,
// values, request texts, knowledge-base texts that are not markup by design)
// passes through it before it reaches a page. '<', '>', '&', '"' and '\''
// become entities, so that no such text opens a tag, ends a quoted attribute
// value or starts an entity, and a text shown in a form comes back as it was.
#pragma once

#include <string_view>

namespace r_page {

// What a page gets for byte c of data: the replacement, or an empty view when
// c stands as it is.
std::string_view filtered(char c);

// Filters text in runs: putRun gets each stretch of bytes that stands as it
// is and each replacement, in order.
template <class PutRun>
void putFilteredRuns(std::string_view text, PutRun&& putRun) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view r = filtered(text[i]);
        if (r.empty()) continue;
        if (i > from) putRun(text.substr(from, i - from));
        putRun(r);
        from = i + 1;
    }
    if (from < text.size()) putRun(text.substr(from));
}

}  // namespace r_page
