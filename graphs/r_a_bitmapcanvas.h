// R_A_BitmapCanvas: a 16-colour picture in memory (4 bits per pixel) with its
// own pixel, rectangle, line, circle and text routines (text in the faces of
// R_A_BitmapFont), saved through a picture writer (R_A_BitmapSave).
// Layout: row y is bytesPerLine() bytes; pixel (x, y) is in byte x / 2 of the
// row, the even x in the high nibble. Row 0 is the top. Every pixel starts as
// colour 0. Drawing outside the picture is clipped, never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class R_A_BitmapFont;
class R_A_BitmapSave;
class R_OutputStream;

class R_A_BitmapCanvas {
public:
    // A negative width or height counts as 0.
    R_A_BitmapCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // ((width >> 5) + 1) * 16: room for at least width + 1 pixels per row.
    int bytesPerLine() const { return bytesPerLine_; }
    const unsigned char* row(int y) const;
    // The colour of pixel (x, y), or -1 outside the picture.
    int pixel(int x, int y) const;

    // Sets the pixel to colour & 15; outside the picture nothing happens.
    void setPixel(int x, int y, int colour);
    // Every pixel from (x0, y0) to (x1, y1), both corners included, any order.
    void fillRect(int x0, int y0, int x1, int y1, int colour);
    // Bresenham line from (x0, y0) towards (x1, y1): the start point is drawn,
    // the end point is not. pattern is a 16-bit dash pattern (0xFFFF solid),
    // each bit covering as many steps as the pen is wide; width 1, 2 or 3 (a
    // larger width draws as 3) selects the pen. Any coordinates are safe:
    // only the steps that can reach the picture are walked.
    void line(int x0, int y0, int x1, int y1, int colour, unsigned pattern, int width);
    // A 16-sided circle: 17 solid chords turning by pi/8 from (x + radius, y).
    void circle(int x, int y, int radius, int colour);
    // Draws text in font with the top-left corner of its line at (x, y): each
    // byte's glyph at the pen position, which then moves by the glyph's
    // advance. The text's box (font.width(text) wide, the rows of the line
    // that its glyphs reach with a blank row around them, font.inkRows) is
    // first filled with background, unless background is negative; so texts
    // set close one above another never blank each other's pixels.
    void text(int x, int y, int colour, const R_A_BitmapFont& font, int background, std::string_view text);

    // Writes the picture through saver into out; false when the sink failed.
    bool save(R_OutputStream& out, R_A_BitmapSave& saver) const;
    // Writes the picture through saver into a new file; false when the file
    // cannot be created (the saver is then not called) or any write fails.
    bool save(const std::string& fileName, R_A_BitmapSave& saver) const;

private:
    void plotPen(int x, int y, int colour, int width);
    // A thin dashed line along an axis (x0 == x1 or y0 == y1, not both).
    void dashedAxisLine(int x0, int y0, int x1, int y1, int colour, unsigned pattern);

    int width_;
    int height_;
    int bytesPerLine_;
    std::vector<unsigned char> pixels_;  // height_ rows of bytesPerLine_ bytes
};
