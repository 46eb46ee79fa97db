// R_A_UiHost: the user-interface calls of the headless core (message boxes
// and the log box). The windowed program supplies a host with real windows;
// the headless program and the tests use R_StderrUiHost. Texts are
// Windows-1250 bytes; a host converts them at its own edge.
#pragma once

#include <string_view>

class R_A_UiHost {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Error };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~R_A_UiHost() = default;
    // A modal message box; returns the button chosen (def when the host cannot
    // ask anybody).
    virtual Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
                              Answer def) = 0;
    // The log box over the main window: a title line above the collected log
    // text, closed by its OK button.
    virtual void showLogBox(std::string_view title, std::string_view text) = 0;
};
