// gen-bitmapfont: writes the glyph tables of the raster canvas's faces
// (R_A_BitmapFont) from a free typeface, at build time:
//   gen-bitmapfont OUTPUT.cpp REGULAR.ttf BOLD.ttf
// Each face is rendered through FreeType at its pixel size with the font's
// hinting for one-bit pixels (FreeType's monochrome rendering: a pixel is set
// where the hinted outline covers at least half of it), so that the glyphs
// are crisp in the pictures' 16 colours. Every Windows-1250 byte that names a
// printable character gets its glyph; a font lacking one fails the build.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "r_xmlentities.h"

namespace {

// The faces in the order of R_A_BitmapFont::Face: the font file (0 regular,
// 1 bold) and the pixel size (the em square in pixels).
struct FaceSpec {
    int file;
    int pixels;
};
constexpr FaceSpec kFaces[] = {{0, 13}, {1, 13}, {0, 18}, {1, 18}};

struct Glyph {
    int advance = 0, left = 0, top = 0, width = 0, height = 0, offset = 0;
    int bitmapTop = 0;  // rows above the baseline, as FreeType gives them
};

struct Face {
    std::string name;
    int lineHeight = 0;
    std::vector<Glyph> glyphs;
    std::vector<unsigned char> bits;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "gen-bitmapfont: %s\n", message.c_str());
    std::exit(1);
}

// The code point of a Windows-1250 byte that shows a character; 0 for control
// bytes and bytes without a character.
unsigned long printable(int byte) {
    unsigned long cp = r_xml::cp1250ToUnicode(static_cast<unsigned char>(byte));
    return cp < 0x20 || cp == 0x7F ? 0 : cp;
}

// Renders one glyph into face.bits; its top is fixed once the line is known.
Glyph renderGlyph(FT_Face ft, unsigned long cp, Face& face) {
    FT_UInt index = FT_Get_Char_Index(ft, cp);
    char hex[24];
    std::snprintf(hex, sizeof hex, "U+%04lX", cp);
    if (index == 0) fail(face.name + " has no glyph for " + hex);
    if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) fail("cannot render " + std::string(hex));
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) fail("no one-bit bitmap for " + std::string(hex));
    Glyph g;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.bitmapTop = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.offset = static_cast<int>(face.bits.size());
    int stride = (g.width + 7) / 8;
    for (int row = 0; row < g.height; ++row) {
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        face.bits.insert(face.bits.end(), src, src + stride);
    }
    return g;
}

// All 256 glyphs of one face, and the line: a blank row above and below the
// tallest accent and the deepest descender, so that text stands clear of the
// lines around it.
Face renderFace(FT_Library library, const char* file, int pixels) {
    FT_Face ft;
    if (FT_New_Face(library, file, 0, &ft) != 0) fail(std::string("cannot open ") + file);
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels)) != 0) fail(std::string("cannot size ") + file);
    Face face;
    face.name = std::string(ft->family_name) + (std::string(ft->style_name) == "Book" ? "" : std::string(" ") + ft->style_name) +
                " " + std::to_string(pixels) + " px";
    int ascent = 0, descent = 0;
    for (int byte = 0; byte < 256; ++byte) {
        unsigned long cp = printable(byte);
        Glyph g = cp ? renderGlyph(ft, cp, face) : Glyph{};
        if (g.height > 0) {
            ascent = std::max(ascent, g.bitmapTop);
            descent = std::max(descent, g.height - g.bitmapTop);
        }
        face.glyphs.push_back(g);
    }
    FT_Done_Face(ft);
    face.lineHeight = 1 + ascent + descent + 1;
    for (Glyph& g : face.glyphs)
        if (g.height > 0) g.top = 1 + ascent - g.bitmapTop;
    return face;
}

void writeFace(std::ostream& out, const Face& face, int n) {
    out << "constexpr R_A_BitmapFont::Glyph kGlyphs" << n << "[256] = {\n";
    for (int byte = 0; byte < 256; ++byte) {
        const Glyph& g = face.glyphs[static_cast<size_t>(byte)];
        char line[96];
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %d},  // 0x%02X\n", g.advance, g.left, g.top,
                      g.width, g.height, g.offset, byte);
        out << line;
    }
    out << "};\nconstexpr unsigned char kBits" << n << "[] = {";
    for (size_t i = 0; i < face.bits.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(face.bits[i]) << ",";
    out << "\n    0};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: gen-bitmapfont OUTPUT.cpp REGULAR.ttf BOLD.ttf");
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) fail("cannot start FreeType");
    std::vector<Face> faces;
    for (const FaceSpec& spec : kFaces) faces.push_back(renderFace(library, argv[2 + spec.file], spec.pixels));
    FT_Done_FreeType(library);

    std::ostringstream out;
    out << "// Generated at build time by tools/gen_bitmapfont.cpp from the DejaVu fonts\n"
           "// (Debian's fonts-dejavu-core): Copyright (c) 2003 by Bitstream, Inc. All\n"
           "// Rights Reserved. Bitstream Vera is a trademark of Bitstream, Inc. DejaVu\n"
           "// changes are in public domain. Do not edit.\n"
           "#include \"r_a_bitmapfont.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < faces.size(); ++i) writeFace(out, faces[i], static_cast<int>(i));
    out << "}  // namespace\n\nstatic_assert(R_A_BitmapFont::kFaceCount == " << faces.size() << ");\n"
        << "const R_A_BitmapFont R_A_BitmapFont::kFaces[R_A_BitmapFont::kFaceCount] = {\n";
    for (size_t i = 0; i < faces.size(); ++i)
        out << "    R_A_BitmapFont(\"" << faces[i].name << "\", " << faces[i].lineHeight << ", kGlyphs" << i
            << ", kBits" << i << "),\n";
    out << "};\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::remove(argv[1]);
        fail(std::string("cannot write ") + argv[1]);
    }
    return 0;
}
