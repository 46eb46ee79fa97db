// The raster canvas: layout, lines with patterns and pens, clipping of far
// coordinates, circles, text and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_bitmapsave.h"
#include "r_a_bitmapsavebmp.h"
#include "r_a_bitmapsavepcx.h"
#include "r_bufferoutputstream.h"
#include "r_testfaultyfilesystem.h"
#include "r_testtemp.h"

namespace {
// Row y from x = 0 to n - 1: '#' for colour, '.' for anything else.
std::string rowText(const R_A_BitmapCanvas& canvas, int y, int n, int colour = 1) {
    std::string out;
    // pixel() gives -1 outside the canvas, so columns past the width read as '.' unless -1 is the
    // colour asked for.
    for (int x = 0; x < n; ++x) out += canvas.pixel(x, y) == colour ? '#' : '.';
    return out;
}

// The line as described, every step walked, for comparison with the clipped walk.
void referenceLine(R_A_BitmapCanvas& c, int x0, int y0, int x1, int y1, int colour, unsigned pattern, int width) {
    // Pen offsets from the walked point: the first is the point itself, the first four make a 2x2
    // block to the right and below, and all nine make the 3x3 square centred on the point.
    static const int pen[9][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}, {1, -1}};
    // Width 1 sets one pixel per step, width 2 four and width 3 nine; wider values are treated as
    // 3.
    int offsets = width <= 1 ? 1 : width == 2 ? 4 : 9;
    // q steps share one pattern bit, so a wide pen's dashes stretch with it. With 0x7777 and width
    // 2, steps 6 and 7 give 6/2 = 7/2 = 3, and bit 3 is clear, so both are skipped.
    int q = width <= 1 ? 1 : width == 2 ? 2 : 3;
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int x = x0, y = y0;
    auto plot = [&](int n) {
        // Only the low 4 bits of the counter pick the bit, so the 16-bit pattern repeats every 16
        // q steps.
        if (!(pattern & (1u << ((n / q) & 15)))) return;
        for (int i = 0; i < offsets; ++i) c.setPixel(x + pen[i][0], y + pen[i][1], colour);
    };
    // Lines at 45 degrees or steeper step along y; the tie dx == dy goes this way too. The loop
    // runs from 1 to dy and plots before moving, so the start is drawn and the end is not, and a
    // line of length 0 draws nothing. For (0,0)-(2,5), e starts at -1 and the plotted points are
    // (0,0), (0,1), (1,2), (1,3) and (2,4).
    if (dx <= dy) {
        int e = 2 * dx - dy;
        for (int n = 1; n <= dy; ++n) {
            plot(n);
            if (e > 0) x += sx, e -= 2 * dy;
            y += sy;
            e += 2 * dx;
        }
    } else {
        // Flatter lines step along x, with the same error term and the roles of x and y swapped.
        int e = 2 * dy - dx;
        for (int n = 1; n <= dx; ++n) {
            plot(n);
            if (e > 0) y += sy, e -= 2 * dx;
            x += sx;
            e += 2 * dy;
        }
    }
}

// Only a's size is walked, so callers compare canvases of equal size.
bool samePixels(const R_A_BitmapCanvas& a, const R_A_BitmapCanvas& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// A saver that writes nothing and always succeeds; it only counts the calls, so a test can tell
// whether save() reached it.
class CountingSaver : public R_A_BitmapSave {
public:
    bool save(R_OutputStream&, int, int, int, const unsigned char* const*) override {
        ++calls;
        return true;
    }
    void setColor(int, unsigned, unsigned, unsigned) override {}
    int calls = 0;
};
}  // namespace

// Each line holds width + 1 four-bit pixels, rounded up to whole 32-pixel groups of 16 bytes.
// Width 64 needs 65 pixels, which is 3 groups, or 48 bytes; width 0 still takes one group.
TEST(BitmapCanvas, LinesHaveRoomForOneMorePixelInWhole32PixelGroups) {
    const struct {
        int width, bytes;
    } cases[] = {{0, 16}, {1, 16}, {31, 16}, {32, 32}, {63, 32}, {64, 48}, {512, 272}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        R_A_BitmapCanvas canvas(c.width, 2);
        EXPECT_EQ(canvas.bytesPerLine(), c.bytes);
        // A fresh canvas is zero over the whole padded line, not only over its pixels.
        for (int i = 0; i < c.bytes; ++i) ASSERT_EQ(canvas.row(1)[i], 0);
    }
}

// Two pixels per byte, the even x in the high nibble: 0xA at x 0 and 5 at x 1 give 0xA5.
TEST(BitmapCanvas, PixelsArePackedHighNibbleFirst) {
    R_A_BitmapCanvas canvas(5, 2);
    canvas.setPixel(0, 1, 0xA);
    canvas.setPixel(1, 1, 0x15);  // colour & 15
    canvas.setPixel(4, 1, 3);
    canvas.setPixel(5, 1, 7);   // outside: ignored
    canvas.setPixel(-1, 1, 7);  // outside: ignored
    canvas.setPixel(0, 2, 7);   // outside: ignored
    EXPECT_EQ(canvas.row(1)[0], 0xA5);
    EXPECT_EQ(canvas.row(1)[2], 0x30);
    EXPECT_EQ(canvas.row(1)[3], 0x00);
    EXPECT_EQ(canvas.row(0)[0], 0x00);
    EXPECT_EQ(canvas.pixel(1, 1), 5);
    EXPECT_EQ(canvas.pixel(5, 1), -1);
}

TEST(BitmapCanvas, FillRectangleTakesCornersInAnyOrderAndClips) {
    const struct {
        int x0, x1;
        const char* row;
    } cases[] = {
        {5, 2, "..####..."}, {2, 5, "..####..."}, {3, 3, "...#....."}, {2, 2, "..#......"},
        {1, 6, ".######.."}, {3, 4, "...##...."}, {-5, 0, "#........"}, {7, 20, ".......##"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1));
        R_A_BitmapCanvas canvas(9, 4);
        // The corners (x0, 2) and (x1, 1) are both inclusive, so rows 1 and 2 are filled whatever
        // order x0 and x1 come in.
        canvas.fillRect(c.x0, 2, c.x1, 1, 1);
        EXPECT_EQ(rowText(canvas, 0, 9), ".........");
        EXPECT_EQ(rowText(canvas, 1, 9), c.row);
        EXPECT_EQ(rowText(canvas, 2, 9), c.row);
        EXPECT_EQ(rowText(canvas, 3, 9), ".........");
    }
    R_A_BitmapCanvas canvas(9, 4);
    // Corners at the int limits are clipped to the canvas: rows 3 and beyond are filled, and row 2
    // stays 0.
    canvas.fillRect(INT_MIN, 3, INT_MAX, INT_MAX, 2);
    EXPECT_EQ(rowText(canvas, 3, 9, 2), "#########");
    EXPECT_EQ(rowText(canvas, 2, 9, 0), "#########");
}

TEST(BitmapCanvas, LinesDrawTheStartNotTheEndWithPatternAndPen) {
    const struct {
        const char* id;
        int x0, x1;
        unsigned pattern;
        int width;
        const char* row0;
        const char* row1;
    } cases[] = {
        {"solid", 0, 9, 0xFFFF, 1, "#########...", "............"},
        {"backwards", 9, 0, 0xFFFF, 1, ".#########..", "............"},
        {"length 0", 4, 4, 0xFFFF, 1, "............", "............"},
        {"0x7777 skips counters 3, 7, 11", 0, 12, 0x7777, 1, "##.###.###.#", "............"},
        {"0x7777 width 2 skips 6 and 7", 0, 11, 0x7777, 2, "######.#####", "######.#####"},
        {"0x0001 width 1", 0, 12, 0x0001, 1, "............", "............"},
        {"0x0003 width 3", 1, 10, 0x0003, 3, "#######.....", "#######....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_A_BitmapCanvas canvas(12, 4);
        // The counter starts at 1, so with pattern 0x0001 at width 1 the steps 1 to 12 never reach
        // bit 0 again, and the line draws nothing. With 0x0003 at width 3, steps 1 to 5 use bits 0
        // and 1, and the 3x3 pen widens x 1..5 to x 0..6.
        canvas.line(c.x0, 0, c.x1, 0, 1, c.pattern, c.width);
        EXPECT_EQ(rowText(canvas, 0, 12), c.row0);
        EXPECT_EQ(rowText(canvas, 1, 12), c.row1);
    }
}

TEST(BitmapCanvas, WidePenAtTheTopEdgeIsClipped) {
    R_A_BitmapCanvas canvas(12, 4);
    // The pen's row above y 0 falls outside and is dropped; rows 0 and 1 keep the 3-pixel
    // thickness.
    canvas.line(0, 0, 10, 0, 1, 0xFFFF, 3);
    EXPECT_EQ(rowText(canvas, 0, 12), "###########.");
    EXPECT_EQ(rowText(canvas, 1, 12), "###########.");
    EXPECT_EQ(rowText(canvas, 2, 12), "............");
}

TEST(BitmapCanvas, SteepAndDiagonalLinesStepAlongY) {
    R_A_BitmapCanvas canvas(6, 6);
    canvas.line(0, 0, 2, 5, 1, 0xFFFF, 1);
    EXPECT_EQ(rowText(canvas, 0, 6), "#.....");
    EXPECT_EQ(rowText(canvas, 1, 6), "#.....");
    EXPECT_EQ(rowText(canvas, 2, 6), ".#....");
    EXPECT_EQ(rowText(canvas, 3, 6), ".#....");
    EXPECT_EQ(rowText(canvas, 4, 6), "..#...");
    EXPECT_EQ(rowText(canvas, 5, 6), "......");
    R_A_BitmapCanvas diagonal(6, 6);
    diagonal.line(5, 5, 0, 0, 1, 0xFFFF, 1);
    // Walked from (5,5) back to (0,0), every point but the end (0,0) is set.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(diagonal.pixel(i, i), i == 0 ? 0 : 1) << i;
}

TEST(BitmapCanvas, ClippedLinesSetTheSamePixelsAsTheFullWalk) {
    // The seed is fixed, so any failing line repeats on every run.
    std::mt19937 random(5101);
    // Coordinates fall in -100..140, so most lines start, end or pass well outside the 33x21
    // canvas.
    auto coordinate = [&] { return static_cast<int>(random() % 241) - 100; };
    for (int trial = 0; trial < 3000; ++trial) {
        int x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        // A third of the lines run along an axis, as grid lines do.
        if (trial % 6 == 1) x1 = x0;
        if (trial % 6 == 3) y1 = y0;
        int width = 1 + static_cast<int>(random() % 3);
        unsigned pattern = trial % 2 ? 0xFFFF : static_cast<unsigned>(random() & 0xFFFF);
        R_A_BitmapCanvas clipped(33, 21), full(33, 21);
        clipped.line(x0, y0, x1, y1, 1, pattern, width);
        // The reference walks every step and relies on setPixel dropping points outside, so any
        // pixel the clipped walk gains or loses shows up here.
        referenceLine(full, x0, y0, x1, y1, 1, pattern, width);
        ASSERT_TRUE(samePixels(clipped, full))
            << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") width " << width << " pattern " << pattern;
    }
}

TEST(BitmapCanvas, FarCoordinatesNeitherOverflowNorWalkBillionsOfSteps) {
    R_A_BitmapCanvas canvas(16, 8);
    // Here x1 - x0 does not fit in an int, yet the whole row 3 is expected.
    canvas.line(INT_MIN, 3, INT_MAX, 3, 1, 0xFFFF, 1);
    EXPECT_EQ(rowText(canvas, 3, 16), "################");
    canvas.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2, 0xFFFF, 1);
    for (int i = 0; i < 8; ++i) {
        // The INT_MIN to INT_MAX diagonal sets exactly the pixels with x == y and none of their
        // right-hand neighbours.
        EXPECT_EQ(canvas.pixel(i, i), 2) << i;
        EXPECT_NE(canvas.pixel(i + 1, i), 2) << i;
    }
    canvas.line(5, INT_MAX, 5, INT_MIN, 3, 0xFFFF, 3);
    // The width-3 vertical line at x 5 covers columns 4 to 6 in every row.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(rowText(canvas, y, 16, 3), "....###.........") << y;
    R_A_BitmapCanvas untouched(16, 8);
    // Every shape from here on lies wholly outside the canvas, and the canvas must stay blank.
    untouched.line(INT_MIN, INT_MIN, INT_MIN + 5, INT_MAX, 1, 0xFFFF, 3);
    untouched.line(INT_MAX, 0, INT_MAX - 1, 0, 1, 0xFFFF, 3);
    untouched.circle(INT_MAX, INT_MAX, INT_MAX, 1);
    EXPECT_TRUE(samePixels(untouched, R_A_BitmapCanvas(16, 8)));
}

TEST(BitmapCanvas, CircleIsSeventeenChordsFromTheRightmostPoint) {
    R_A_BitmapCanvas canvas(41, 41);
    canvas.circle(20, 20, 10, 1);
    EXPECT_EQ(canvas.pixel(30, 20), 1);
    EXPECT_EQ(canvas.pixel(20, 20), 0);
    int set = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            if (canvas.pixel(x, y) != 1) continue;
            ++set;
            double r = std::hypot(x - 20, y - 20);
            // A chord spanning pi/8 of the circle comes no closer to the centre than r cos(pi/16);
            // the extra 1.5 allows for rounding.
            EXPECT_GE(r, 10 * std::cos(M_PI / 16) - 1.5) << x << "," << y;
            EXPECT_LE(r, 10 + std::sqrt(2.0)) << x << "," << y;
        }
    EXPECT_GT(set, 50);  // every side of the polygon is drawn, not just a few
    R_A_BitmapCanvas dot(5, 5);
    // A circle of radius 0 draws nothing.
    dot.circle(2, 2, 0, 1);
    EXPECT_TRUE(samePixels(dot, R_A_BitmapCanvas(5, 5)));
}

namespace {
// The pixel of text at (px, py) as the glyphs give it, each glyph at its pen
// position: colour on a glyph pixel, else background within the text's box
// (its width by the rows its glyphs reach, with a blank row round them), else
// -1 (left as it was).
int textPixel(const R_A_BitmapFont& face, int x, int y, const std::string& text, int colour, int background,
              int px, int py) {
    // Each glyph starts at the pen and moves it on by its advance; the first glyph with ink at the
    // pixel gives it the text colour.
    int pen = x;
    for (char ch : text) {
        const R_A_BitmapFont::Glyph& g = face.glyph(static_cast<unsigned char>(ch));
        // The pixel's place inside the glyph's bitmap, whose corner is at pen + left across and y
        // + top down.
        int col = px - (pen + g.left), row = py - (y + g.top);
        if (col >= 0 && col < g.width && row >= 0 && row < g.height && face.isSet(g, col, row)) return colour;
        pen += g.advance;
    }
    int top = 0, bottom = 0;
    // inkRows sets the text's row range relative to y, blank rows included, with bottom exclusive;
    // the box ends across at the final pen position.
    face.inkRows(text, top, bottom);
    bool inBox = px >= x && px < pen && py >= y + top && py < y + bottom;
    // A negative background leaves the box as it was.
    return inBox && background >= 0 ? background : -1;
}
}  // namespace

TEST(BitmapCanvas, TextFillsItsBoxWithBackgroundAndSetsTheGlyphPixels) {
    for (auto f : {R_A_BitmapFont::kRegular, R_A_BitmapFont::kLargeBold}) {
        const R_A_BitmapFont& face = R_A_BitmapFont::face(f);
        SCOPED_TRACE(face.name());
        R_A_BitmapCanvas canvas(40, 30);
        // The canvas is filled with 7 first, so pixels the text leaves alone can be told apart
        // from background 0.
        canvas.fillRect(0, 0, 39, 29, 7);
        // "Aj" reaches from the top of the capital (or the dot) to the
        // descender: its box is the rows in between with a blank row round them.
        canvas.text(1, 2, 1, face, 0, "Aj");
        int width = face.width("Aj");
        int top = 2 + std::min(face.glyph('A').top, face.glyph('j').top) - 1;
        int bottom = 2 + face.glyph('j').top + face.glyph('j').height;
        // The box starts at x 1, so column 0 of the blank rows keeps colour 7.
        std::string blank = "." + std::string(static_cast<size_t>(width), '#');
        EXPECT_EQ(rowText(canvas, top, 1 + width, 0), blank);
        EXPECT_EQ(rowText(canvas, bottom, 1 + width, 0), blank);
        EXPECT_EQ(rowText(canvas, top - 1, 40, 7), std::string(40, '#'));  // above the box: untouched
        EXPECT_EQ(rowText(canvas, bottom + 1, 40, 7), std::string(40, '#'));  // below the box: untouched
        int glyphPixels = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                int expected = textPixel(face, 1, 2, "Aj", 1, 0, x, y);
                EXPECT_EQ(canvas.pixel(x, y), expected < 0 ? 7 : expected) << x << "," << y;
                glyphPixels += expected == 1;
            }
        EXPECT_GT(glyphPixels, 20);
    }
}

// Text anywhere, partly outside the picture, with and without background:
// every pixel as the glyphs at their pen positions give it.
TEST(BitmapCanvas, TextSetsThePixelsOfItsGlyphsWherever) {
    std::mt19937 random(8);
    for (int trial = 0; trial < 400; ++trial) {
        // Cycles through four faces by trial.
        const R_A_BitmapFont& face = R_A_BitmapFont::face(static_cast<R_A_BitmapFont::Face>(trial % 4));
        // Positions -25..34 across and -25..24 down often leave text partly off the 29x23 canvas.
        int x = static_cast<int>(random() % 60) - 25, y = static_cast<int>(random() % 50) - 25;
        int background = trial % 2 ? -1 : static_cast<int>(random() % 16);
        std::string text;
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i)
            text += static_cast<char>(32 + random() % 224);
        R_A_BitmapCanvas drawn(29, 23), expected(29, 23);
        drawn.fillRect(0, 0, 28, 22, 5);
        expected.fillRect(0, 0, 28, 22, 5);
        drawn.text(x, y, 9, face, background, text);
        for (int py = 0; py < 23; ++py)
            for (int px = 0; px < 29; ++px) {
                int c = textPixel(face, x, y, text, 9, background, px, py);
                if (c >= 0) expected.setPixel(px, py, c);
            }
        ASSERT_TRUE(samePixels(drawn, expected)) << "trial " << trial << " at " << x << "," << y;
    }
    // Far off the picture, nothing is drawn and nothing wraps into it.
    R_A_BitmapCanvas canvas(10, 10);
    // Pen positions near INT_MAX must not wrap round to the left edge.
    canvas.text(INT_MAX - 5, 0, 1, R_A_BitmapFont::face(R_A_BitmapFont::kRegular), 2, "WWW");
    canvas.text(0, INT_MIN, 1, R_A_BitmapFont::face(R_A_BitmapFont::kRegular), 2, "WWW");
    EXPECT_TRUE(samePixels(canvas, R_A_BitmapCanvas(10, 10)));
}

TEST(BitmapCanvas, SaveToAMissingFolderFailsWithoutCallingTheSaver) {
    R_TestTempDir dir;
    R_A_BitmapCanvas canvas(10, 10);
    CountingSaver saver;
    EXPECT_FALSE(canvas.save(dir.file("missing/picture.bmp"), saver));
    // An empty name fails just as a missing folder does.
    EXPECT_FALSE(canvas.save(std::string(), saver));
    EXPECT_EQ(saver.calls, 0);
    EXPECT_TRUE(canvas.save(dir.file("picture.bmp"), saver));
    EXPECT_EQ(saver.calls, 1);
}

// A full disk fails the save and leaves nothing at the picture's name.
TEST(BitmapCanvas, SaveToAFullDiskFails) {
    R_TestTempDir dir;
    r_test::FaultyFileSystem files;
    // Writes start failing after the limit of 100 set here, while both formats are asked to save a
    // 64x64 picture.
    files.failWritesAfter(100);
    R_A_BitmapCanvas canvas(64, 64);
    canvas.line(0, 0, 63, 63, 1, 0xFFFF, 1);
    R_A_BitmapSaveBMP bmp;
    R_A_BitmapSavePCX pcx;
    EXPECT_FALSE(canvas.save(dir.file("p.bmp"), bmp));
    EXPECT_FALSE(canvas.save(dir.file("p.pcx"), pcx));
    // Neither failed save leaves a partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BitmapCanvas, SaveToMemoryAndToAFileGiveTheSameBytes) {
    R_TestTempDir dir;
    R_A_BitmapCanvas canvas(40, 12);
    canvas.text(2, 1, 3, R_A_BitmapFont::face(R_A_BitmapFont::kRegular), 0, "Xy");
    R_A_BitmapSaveBMP bmp;
    R_BufferOutputStream memory;
    ASSERT_TRUE(canvas.save(memory, bmp));
    ASSERT_TRUE(canvas.save(dir.file("a.bmp"), bmp));
    // A stream in memory and a file get byte-for-byte the same output.
    EXPECT_EQ(readWholeFile(dir.file("a.bmp")), memory.data());
}
