// The faces of the pictures' text, as the build rendered them from DejaVu
// Sans: every character of Windows-1250 present, every letter distinct from
// every other (no "Vgška" for "Výška", no "Uěk" for "Věk"), every glyph within
// its line, and large enough to read beside the page's own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "r_a_bitmapfont.h"

namespace {

std::vector<const R_A_BitmapFont*> faces() {
    std::vector<const R_A_BitmapFont*> all;
    for (int f = 0; f < R_A_BitmapFont::kFaceCount; ++f)
        all.push_back(&R_A_BitmapFont::face(static_cast<R_A_BitmapFont::Face>(f)));
    return all;
}

// The glyph's pixels as text, one row per line from the top of the line, so
// that two glyphs compare equal only when they look the same.
std::string picture(const R_A_BitmapFont& face, unsigned char c) {
    const R_A_BitmapFont::Glyph& g = face.glyph(c);
    std::string rows;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = -2; x < g.advance + 2; ++x) {
            int col = x - g.left, row = y - g.top;
            bool set = col >= 0 && col < g.width && row >= 0 && row < g.height && face.isSet(g, col, row);
            rows += set ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

bool hasPixels(const R_A_BitmapFont& face, unsigned char c) { return picture(face, c).find('#') != std::string::npos; }

// The bytes of Windows-1250 without a character.
bool unassigned(int c) { return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

}  // namespace

TEST(BitmapFont, EveryCharacterOfTheCodePageHasItsGlyphWithinTheLine) {
    for (const R_A_BitmapFont* face : faces()) {
        SCOPED_TRACE(face->name());
        for (int c = 0; c < 256; ++c) {
            SCOPED_TRACE(c);
            const R_A_BitmapFont::Glyph& g = face->glyph(static_cast<unsigned char>(c));
            if (unassigned(c)) {
                EXPECT_EQ(g.advance, 0);
                EXPECT_EQ(g.width * g.height, 0);
                continue;
            }
            EXPECT_GT(g.advance, 0);
            // Blanks have no pixels; every other character has some.
            EXPECT_EQ(hasPixels(*face, static_cast<unsigned char>(c)), c != 0x20 && c != 0xA0);
            if (g.height == 0) continue;
            // A blank row above the tallest accent and below the deepest
            // descender: text never touches the lines around it.
            EXPECT_GE(g.top, 1);
            EXPECT_LE(g.top + g.height, face->height() - 1);
        }
    }
}

TEST(BitmapFont, EveryLetterLooksDifferentFromEveryOther) {
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters += c, letters += static_cast<char>(c - 'a' + 'A');
    // Czech: a-acute, c-caron, d-caron, e-acute, e-caron, i-acute, n-caron,
    // o-acute, r-caron, s-caron, t-caron, u-acute, u-ring, y-acute, z-caron,
    // lower and upper case.
    letters += "\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E";
    letters += "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E";
    for (const R_A_BitmapFont* face : faces()) {
        SCOPED_TRACE(face->name());
        for (size_t i = 0; i < letters.size(); ++i)
            for (size_t j = i + 1; j < letters.size(); ++j) {
                unsigned char a = static_cast<unsigned char>(letters[i]), b = static_cast<unsigned char>(letters[j]);
                // Lower-case l and upper-case I may share a shape in a sans-serif face.
                if ((a == 'l' && b == 'I') || (a == 'I' && b == 'l')) continue;
                EXPECT_NE(picture(*face, a), picture(*face, b)) << int(a) << " " << int(b) << "\n" << picture(*face, a);
            }
    }
}

// The page's text is 10 point (about 13 pixels, capitals 9 pixels high); the
// pictures' text, shown at the page's width, is as large, bold captions no
// smaller, and the large faces larger still.
TEST(BitmapFont, CapitalsAreAsHighAsThoseOfThePagesText) {
    auto capital = [](R_A_BitmapFont::Face f) { return R_A_BitmapFont::face(f).glyph('H').height; };
    EXPECT_GE(capital(R_A_BitmapFont::kRegular), 9);
    EXPECT_GE(capital(R_A_BitmapFont::kBold), capital(R_A_BitmapFont::kRegular));
    EXPECT_GT(capital(R_A_BitmapFont::kLargeRegular), capital(R_A_BitmapFont::kRegular));
    EXPECT_GT(capital(R_A_BitmapFont::kLargeBold), capital(R_A_BitmapFont::kBold));
    // Bold is heavier: more pixels for the same letter.
    auto weight = [](R_A_BitmapFont::Face f) {
        std::string p = picture(R_A_BitmapFont::face(f), 'e');
        return std::count(p.begin(), p.end(), '#');
    };
    EXPECT_GT(weight(R_A_BitmapFont::kBold), weight(R_A_BitmapFont::kRegular));
}
