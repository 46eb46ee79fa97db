// Drawing a picture file onto a cairo context (see r_bitmapfile.h).
#include "r_bitmapfile.h"

#include <gdk/gdk.h>

bool drawBitmapFile(const std::string& file, cairo_t* cr, int x, int y) {
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (!picture) return false;
    cairo_save(cr);
    gdk_cairo_set_source_pixbuf(cr, picture, x, y);
    cairo_rectangle(cr, x, y, gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture));
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(picture);
    return true;
}
