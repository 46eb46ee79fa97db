// R_A_BitmapFont (see r_a_bitmapfont.h): measuring text and reading glyph
// pixels; the faces themselves are generated at build time.
#include "r_a_bitmapfont.h"

#include <algorithm>

#include "r_assert.h"

// Checks the index before it picks one of the statically built faces, so a value outside the enum
// never reads past kFaces.
const R_A_BitmapFont& R_A_BitmapFont::face(Face f) {
    R_REQUIRE(f >= 0 && f < kFaceCount, "face >= 0 && face < kFaceCount");
    return kFaces[f];
}

int R_A_BitmapFont::width(std::string_view text) const {
    int sum = 0;
    // Each byte is cast to unsigned char so that bytes from 0x80 up index glyphs 128 to 255 rather
    // than a negative position.
    for (char c : text) sum += glyphs_[static_cast<unsigned char>(c)].advance;
    return sum;
}

void R_A_BitmapFont::inkRows(std::string_view text, int& top, int& bottom) const {
    // The bounds start inverted (first at the line height, last at 0), so any glyph with pixels
    // narrows them at once.
    int first = lineHeight_, last = 0;
    for (char c : text) {
        const Glyph& g = glyphs_[static_cast<unsigned char>(c)];
        if (g.height == 0) continue;
        first = std::min<int>(first, g.top);
        last = std::max<int>(last, g.top + g.height);
    }
    // A text without inked glyphs leaves first >= last. Both then become the middle row: for line
    // height 13 that is 6, which gives top 5 and bottom 7.
    if (first >= last) first = last = lineHeight_ / 2;
    top = std::max(first - 1, 0);
    bottom = std::min(last + 1, lineHeight_);
}

bool R_A_BitmapFont::isSet(const Glyph& g, int column, int row) const {
    // Rows are padded to whole bytes. For width 10 the stride is 2, and column 9 is bit 0x80 >> 1
    // = 0x40 of the row's second byte.
    int stride = (g.width + 7) / 8;
    unsigned char b = bits_[g.offset + row * stride + column / 8];
    return b & (0x80u >> (column % 8));
}
