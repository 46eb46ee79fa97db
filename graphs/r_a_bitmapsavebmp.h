// R_A_BitmapSaveBMP: writes a 16-colour BMP file with run-length compressed
// pixels (4 bits per pixel, BI_RLE4). The file is a 14-byte file header, a
// 40-byte information header, the 16-entry palette (blue, green, red, 0) and
// the rows from the bottom up, each coded by encodeRow and ended by (0, 0),
// the top row by the end-of-bitmap code (0, 1).
#pragma once

#include <array>
#include <string>

#include "r_a_bitmapsave.h"

class R_A_BitmapSaveBMP : public R_A_BitmapSave {
public:
    bool save(R_OutputStream& out, int width, int height, int bytesPerLine,
              const unsigned char* const* rows) override;
    void setColor(int index, unsigned red, unsigned green, unsigned blue) override;

    // Appends the RLE4 codes of one row of width pixels (no end-of-line code).
    // A run never exceeds 252 pixels, an absolute block 248.
    static void encodeRow(const unsigned char* row, int width, std::string& out);

private:
    std::array<unsigned char, 64> palette_{};  // 16 x (blue, green, red, 0)
};
