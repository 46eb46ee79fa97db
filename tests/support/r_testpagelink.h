// Links as the pages write them into an attribute, read back as a browser
// follows them: the tests that follow a page's own link use these.
#pragma once

#include <string>

// The text with each "&amp;" read as "&".
inline std::string unescapeAmp(std::string text) {
    for (size_t at = text.find("&amp;"); at != std::string::npos; at = text.find("&amp;", at + 1))
        text.replace(at, 5, "&");
    return text;
}

// The address of the page's first link (href) that begins with start, as
// written there ("&amp;" and all), read as the browser follows it; empty
// when the page has no such link.
inline std::string linkOf(const std::string& page, const std::string& start) {
    const std::string attribute = "href=\"" + start;
    size_t at = page.find(attribute);
    if (at == std::string::npos) return std::string();
    at += 6;
    return unescapeAmp(page.substr(at, page.find('"', at) - at));
}
