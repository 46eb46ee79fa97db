// R_A_BitmapSavePCX: writes a 16-colour PCX file (version 5, one plane of 4
// bits per pixel, run-length encoded). The palette lives in the colour map of
// the 128-byte header; no palette block follows the rows.
#pragma once

#include <array>

#include "r_a_bitmapsave.h"

class R_A_BitmapSavePCX : public R_A_BitmapSave {
public:
    bool save(R_OutputStream& out, int width, int height, int bytesPerLine,
              const unsigned char* const* rows) override;
    void setColor(int index, unsigned red, unsigned green, unsigned blue) override;

    // Writes n bytes of a row that holds have bytes (the rest count as 0) as runs of
    // at most 63 bytes; runs never cross rows.
    static void encodeRow(R_OutputStream& out, const unsigned char* row, int have, int n);

private:
    std::array<unsigned char, 128> header_{};  // colour map at bytes 16 to 63
};
