// R_A_BitmapSave: the picture writer interface of the raster canvas. A writer
// holds a 16-entry palette and writes a picture of packed 4-bit pixels (rows of
// bytesPerLine bytes, the high nibble the left pixel, row 0 the top) to a byte
// sink. The output device makes one writer per picture: fills its palette,
// hands it to R_A_BitmapCanvas::save, destroys it.
#pragma once

class R_OutputStream;

class R_A_BitmapSave {
public:
    virtual ~R_A_BitmapSave() = default;

    // Writes the whole file to out; false when the sink reports a failure
    // (the sink then holds a partial file that must not be used).
    virtual bool save(R_OutputStream& out, int width, int height, int bytesPerLine,
                      const unsigned char* const* rows) = 0;
    // Palette entry index (precondition "index >= 0 && index < 16") gets the colour.
    virtual void setColor(int index, unsigned red, unsigned green, unsigned blue) = 0;
    // Palette entry index gets the colour of code ("#rrggbb" or a colour name,
    // see R_A_ColorName); precondition "code && index >= 0 && index < 16".
    // An unknown code returns false and leaves the entry.
    bool setColorByCode(int index, const char* code);
};
