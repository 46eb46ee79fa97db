// R_A_BitmapFont: one face of the raster canvas's text, rasterised from a
// free typeface when the project is built (tools/gen_bitmapfont.cpp renders
// DejaVu Sans through FreeType, hinted for one-bit pixels) into the glyph
// tables of r_a_bitmapfont_faces.cpp in the build tree.
// A face has 256 glyphs indexed by the Windows-1250 byte; every glyph lies
// within the line height (accents above capitals and descenders included),
// so text of one face never reaches outside its line. Bytes without a
// character have an empty glyph of no width.
#pragma once

#include <cstdint>
#include <string_view>

class R_A_BitmapFont {
public:
    // One glyph: its pixels form a bitmap of width x height, left pixels
    // right of the pen position and top rows below the top of the line.
    struct Glyph {
        int16_t advance;  // pen movement to the next glyph
        int16_t left;
        int16_t top;
        int16_t width;
        int16_t height;
        int32_t offset;  // first byte of its rows in the face's bits
    };

    // The faces, in the generator's order.
    enum Face { kRegular, kBold, kLargeRegular, kLargeBold, kFaceCount };
    static const R_A_BitmapFont& face(Face f);

    constexpr R_A_BitmapFont(const char* name, int lineHeight, const Glyph* glyphs, const unsigned char* bits)
        : name_(name), lineHeight_(lineHeight), glyphs_(glyphs), bits_(bits) {}

    // "DejaVu Sans 13 px" and the like.
    const char* name() const { return name_; }
    // Rows of one line of text.
    int height() const { return lineHeight_; }
    // The sum of the advances of the text's bytes.
    int width(std::string_view text) const;
    // The rows of the line that the text's glyphs reach, with the blank row
    // above and below them: from top (included) to bottom (excluded). A text
    // without pixels (empty, blanks) gives the middle row's blank rows.
    void inkRows(std::string_view text, int& top, int& bottom) const;
    const Glyph& glyph(unsigned char c) const { return glyphs_[c]; }
    // Whether pixel (column, row) of the glyph's bitmap is set; both within
    // the bitmap's size.
    bool isSet(const Glyph& g, int column, int row) const;

private:
    static const R_A_BitmapFont kFaces[kFaceCount];

    const char* name_;
    int lineHeight_;
    const Glyph* glyphs_;
    const unsigned char* bits_;  // rows of (width + 7) / 8 bytes, the leftmost pixel the highest bit
};
