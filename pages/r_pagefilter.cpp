// The pages' output filter (see r_pagefilter.h).
#include "r_pagefilter.h"

// The returned views point at string literals, so they stay valid; every other byte, '\0'
// included, gives an empty view.
std::string_view r_page::filtered(char c) {
    switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        default: return {};
    }
}
