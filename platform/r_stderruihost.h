// R_StderrUiHost: the user-interface host of the program without a display.
// Boxes are written as UTF-8 text to standard error (or to a stream given for
// tests) and every question is answered with its default button.
#pragma once

#include <cstdio>

#include "r_a_uihost.h"

class R_StderrUiHost : public R_A_UiHost {
public:
    explicit R_StderrUiHost(std::FILE* out = stderr) : out_(out) {}

    // Writes "title: text" and a line feed; returns def.
    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
                      Answer def) override;
    // Writes the title line and the text, its CR LF line ends as line feeds.
    void showLogBox(std::string_view title, std::string_view text) override;

private:
    void write(std::string_view cp1250Text);

    std::FILE* out_;
};
