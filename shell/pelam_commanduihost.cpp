// Boxes of a command, shown without the request lock (see pelam_commanduihost.h).
#include "pelam_commanduihost.h"

R_A_UiHost::Answer Pelam_CommandUiHost::messageBox(std::string_view text, std::string_view title, Buttons buttons,
                                                   Icon icon, Answer def) {
    Pelam_CommandLock::Released released(lock_);
    return host_.messageBox(text, title, buttons, icon, def);
}

void Pelam_CommandUiHost::showLogBox(std::string_view title, std::string_view text) {
    Pelam_CommandLock::Released released(lock_);
    host_.showLogBox(title, text);
}
