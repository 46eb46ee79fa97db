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

// Calls put once for every byte of text after filtering.
template <class Put>
void putFiltered(std::string_view text, Put&& put) {
    for (char c : text) {
        std::string_view r = filtered(c);
        if (r.empty()) {
            put(c);
        } else {
            for (char e : r) put(e);
        }
    }
}

}  // namespace r_page
