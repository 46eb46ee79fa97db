// drawBitmapFile: draws a picture file onto a cairo context, for the windows
// that show a picture named in their settings (the installer's window). The
// file is decoded by gdk-pixbuf, so BMP files of any depth (with their colour
// tables) and the other formats gdk-pixbuf reads all draw in true colour.
#pragma once

#include <cairo.h>

#include <string>

// Draws the picture of file with its top left corner at x, y, at its own
// size, over what the context holds (a picture without transparency replaces
// the pixels it covers). False, drawing nothing, when the file is missing or
// is no picture gdk-pixbuf can read.
bool drawBitmapFile(const std::string& file, cairo_t* cr, int x, int y);
