// Headless user-interface host (see r_stderruihost.h).
#include "r_stderruihost.h"

#include <string>

#include "r_utf8.h"

// Each piece is converted from Windows-1250 to UTF-8 on its own and not flushed; the box methods
// flush once after their last piece.
void R_StderrUiHost::write(std::string_view cp1250Text) {
    std::string utf8 = cp1250ToUtf8(cp1250Text);
    std::fwrite(utf8.data(), 1, utf8.size(), out_);
}

R_A_UiHost::Answer R_StderrUiHost::messageBox(std::string_view text, std::string_view title, Buttons, Icon,
                                              Answer def) {
    write(title);
    write(": ");
    write(text);
    write("\n");
    std::fflush(out_);
    return def;
}

void R_StderrUiHost::showLogBox(std::string_view title, std::string_view text) {
    write(title);
    write("\n");
    std::string plain;
    // A CR is dropped only when an LF follows it, so "a\r\nb" becomes "a\nb" while a lone CR is
    // kept.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
    write(plain);
    // A final line feed is added so the next box starts on its own line; an empty text adds none.
    if (!plain.empty() && plain.back() != '\n') write("\n");
    std::fflush(out_);
}
