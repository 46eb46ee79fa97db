// Test support: a user-interface host that answers message boxes from a
// script (the default button when the script is empty) and records each box;
// onBox, when set, runs while each box is "open".
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "r_a_uihost.h"

class ScriptedUiHost : public R_A_UiHost {
public:
    struct Box {
        std::string text;
        Buttons buttons;
        Icon icon;
    };

    Answer messageBox(std::string_view text, std::string_view, Buttons buttons, Icon icon, Answer def) override {
        boxes.push_back({std::string(text), buttons, icon});
        if (onBox) onBox();
        if (answers.empty()) return def;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void showLogBox(std::string_view, std::string_view) override {}

    std::function<void()> onBox;
    std::deque<Answer> answers;
    std::vector<Box> boxes;
};
