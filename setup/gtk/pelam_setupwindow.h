// Pelam_SetupWindow: the installer's main window, shown maximised behind its
// dialogs: the background colour of "main-background", the picture
// "main-bitmap" (beside the program) and the text "main-text" in its font,
// height and colour, each at its position.
// GTK thread only.
#pragma once

#include <gtk/gtk.h>

class R_A_SetupIni;

class Pelam_SetupWindow {
public:
    // The window titled "window-title"; the ini must outlive the window.
    explicit Pelam_SetupWindow(const R_A_SetupIni& ini);
    ~Pelam_SetupWindow();
    Pelam_SetupWindow(const Pelam_SetupWindow&) = delete;
    Pelam_SetupWindow& operator=(const Pelam_SetupWindow&) = delete;

    void show();
    GtkWindow* window() const { return window_; }

    // A COLORREF (red + green * 256 + blue * 65536) as cairo's components.
    static void components(unsigned colour, double& red, double& green, double& blue);

private:
    static gboolean draw(GtkWidget* area, cairo_t* cr, Pelam_SetupWindow* self);
    // The background, the bitmap and the text of setup.ini.
    void paint(cairo_t* cr) const;

    const R_A_SetupIni& ini_;
    GtkWindow* window_ = nullptr;
};
