// The installer's main window (see pelam_setupwindow.h).
#include "pelam_setupwindow.h"

#include "pelam_gtkhelpers.h"
#include "pelam_guard.h"
#include "pelam_setupstrings.h"
#include "r_a_setupini.h"
#include "r_bitmapfile.h"

Pelam_SetupWindow::Pelam_SetupWindow(const R_A_SetupIni& ini) : ini_(ini) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The window keeps its own reference, so the destructor's unref is balanced and the pointer
    // stays valid until then.
    g_object_ref_sink(window_);
    // The installation's copy has no setup.ini beside it: the uninstaller's
    // window then bears the title of the installer's dialogs.
    gtk_window_set_title(window_, toUtf8(ini.get("window-title", pelam_setup::kTitle)).c_str());
    GtkWidget* area = gtk_drawing_area_new();
    // All drawing goes through this area; the handler gets this object, so the window must not
    // outlive it.
    g_signal_connect(area, "draw", G_CALLBACK(draw), this);
    gtk_container_add(GTK_CONTAINER(window_), area);
    gtk_window_set_default_size(window_, 800, 600);
}

Pelam_SetupWindow::~Pelam_SetupWindow() {
    // Destroying first ends the window's toplevel ownership; the unref then drops the reference
    // taken by g_object_ref_sink.
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
}

void Pelam_SetupWindow::show() {
    gtk_window_maximize(window_);
    gtk_widget_show_all(GTK_WIDGET(window_));
}

// Bytes are read low first, so the default background 0xFF0000 gives red 0, green 0 and blue 1.0.
void Pelam_SetupWindow::components(unsigned colour, double& red, double& green, double& blue) {
    red = (colour & 0xFF) / 255.0;
    green = ((colour >> 8) & 0xFF) / 255.0;
    blue = ((colour >> 16) & 0xFF) / 255.0;
}

gboolean Pelam_SetupWindow::draw(GtkWidget*, cairo_t* cr, Pelam_SetupWindow* self) {
    // A failure while painting is handled by the guard; TRUE tells GTK the draw was handled.
    pelam_guard::run(nullptr, "drawing the installer's window", [&] { self->paint(cr); });
    return TRUE;
}

void Pelam_SetupWindow::paint(cairo_t* cr) const {
    const R_A_SetupIni& ini = ini_;
    double r, g, b;
    components(ini.getColour("main-background", 0xFF0000u), r, g, b);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    if (ini.has("main-bitmap"))
        drawBitmapFile(ini.getPath("main-bitmap"), cr, ini.getInt("main-bitmap-x", 32), ini.getInt("main-bitmap-y", 32));
    // Without "main-text" only the background and the bitmap are painted.
    if (!ini.has("main-text")) return;
    components(ini.getColour("main-text-color", 0), r, g, b);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_select_font_face(cr, toUtf8(ini.get("main-text-font", "Arial CE")).c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    const int height = ini.getInt("main-text-height", 24);
    cairo_set_font_size(cr, height);
    // The position is the text's top left corner.
    cairo_move_to(cr, ini.getInt("main-text-x", 200), ini.getInt("main-text-y", 32) + height);
    cairo_show_text(cr, toUtf8(ini.get("main-text", "")).c_str());
}
