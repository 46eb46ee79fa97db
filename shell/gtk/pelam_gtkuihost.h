// Pelam_GtkUiHost: the user-interface host of the windowed program. Message
// boxes are GTK message dialogs over the main window (or centred on the
// screen before it exists); the log box is a dialog with the title line
// above the collected log text and an OK button. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include "r_a_uihost.h"

class Pelam_GtkUiHost : public R_A_UiHost {
public:
    // The window the boxes stand over; none before it exists.
    void setMainWindow(GtkWindow* window) { mainWindow_ = window; }
    GtkWindow* mainWindow() const { return mainWindow_; }

    // A modal box with the buttons, def the default; closing it without a
    // button answers Cancel, or No, or OK, whichever the box has first.
    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
                      Answer def) override;
    // The log box: caption "Velbrana 2005", the title in a read-only line, the
    // text in a read-only scrolled field, closed by OK.
    void showLogBox(std::string_view title, std::string_view text) override;

private:
    GtkWindow* mainWindow_ = nullptr;
};
