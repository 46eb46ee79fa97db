// The raster canvas: pixels, rectangles, clipped Bresenham lines with dash
// patterns and pens, 16-sided circles, text in a bitmap face, saving.
#include "r_a_bitmapcanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "r_a_bitmapfont.h"
#include "r_a_bitmapsave.h"
#include "r_fileoutputstream.h"

namespace {
// Pixel offsets of the pen: width 1 uses the first, width 2 the first four,
// width 3 all nine.
constexpr int kPen[9][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}, {1, -1}};

int penOffsets(int width) { return width <= 1 ? 1 : width == 2 ? 4 : 9; }
int patternSteps(int width) { return width <= 1 ? 1 : width == 2 ? 2 : 3; }

// A double coordinate truncated towards zero, held within the int range.
int truncToInt(double v) {
    if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The Bresenham walk along a major axis of D steps with d minor steps
// (d <= D). Before step j (0-based) the walk has made minor(j) minor steps and
// its error term is error(j); both are computed directly so that a clipped
// line starts walking where it enters the picture.
// Products of two 64-bit coordinates need 128 bits; __extension__ names the
// compiler's 128-bit type once without a pedantic warning at every use.
__extension__ typedef __int128 Int128;

struct Walk {
    int64_t D, d;

    int64_t minor(int64_t j) const {
        Int128 num = static_cast<Int128>(2 * d) * j - D;
        if (num <= 0) return 0;
        Int128 den = 2 * static_cast<Int128>(D);
        return static_cast<int64_t>((num + den - 1) / den);
    }
    int64_t error(int64_t j) const {
        return static_cast<int64_t>(static_cast<Int128>(2 * d) * (j + 1) - D -
                                    static_cast<Int128>(2 * D) * minor(j));
    }
    // The first j in [0, D) with minor(j) >= t, or D when there is none.
    int64_t firstWithMinorAtLeast(int64_t t) const {
        int64_t lo = 0, hi = D;
        while (lo < hi) {
            int64_t mid = lo + (hi - lo) / 2;
            if (minor(mid) >= t)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
};

// The step range [first, last] along an axis from start in direction s that
// stays within [-1, limit] (the pen reaches one pixel beyond the point).
void axisRange(int64_t start, int s, int64_t limit, int64_t& first, int64_t& last) {
    if (s > 0) {
        first = -1 - start;
        last = limit - start;
    } else {
        first = start - limit;
        last = start + 1;
    }
}
}  // namespace

R_A_BitmapCanvas::R_A_BitmapCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytesPerLine_(((width_ >> 5) + 1) * 16),
      pixels_(static_cast<size_t>(height_) * static_cast<size_t>(bytesPerLine_), 0) {}

const unsigned char* R_A_BitmapCanvas::row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine_);
}

int R_A_BitmapCanvas::pixel(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return -1;
    unsigned char b = row(y)[x / 2];
    return (x % 2 == 0) ? (b >> 4) : (b & 15);
}

void R_A_BitmapCanvas::setPixel(int x, int y, int colour) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    unsigned char& b = pixels_[static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine_) + static_cast<size_t>(x / 2)];
    unsigned c = static_cast<unsigned>(colour) & 15;
    b = (x % 2 == 0) ? static_cast<unsigned char>((b & 0x0F) | (c << 4))
                     : static_cast<unsigned char>((b & 0xF0) | c);
}

void R_A_BitmapCanvas::fillRect(int x0, int y0, int x1, int y1, int colour) {
    int left = std::max(std::min(x0, x1), 0);
    int right = std::min(std::max(x0, x1), width_ - 1);
    int top = std::max(std::min(y0, y1), 0);
    int bottom = std::min(std::max(y0, y1), height_ - 1);
    if (left > right) return;
    if (top > bottom) return;
    unsigned c = static_cast<unsigned>(colour) & 15;
    const size_t stride = static_cast<size_t>(bytesPerLine_);
    unsigned char* r = &pixels_[static_cast<size_t>(top) * stride];
    if (left == right) {
        // One column (a vertical line): the same nibble of every row.
        unsigned char keep = left % 2 == 1 ? 0xF0 : 0x0F;
        unsigned char set = static_cast<unsigned char>(left % 2 == 1 ? c : c << 4);
        for (unsigned char* p = r + left / 2; top <= bottom; ++top, p += stride)
            *p = static_cast<unsigned char>((*p & keep) | set);
        return;
    }
    unsigned char both = static_cast<unsigned char>(c << 4 | c);
    // Odd ends by nibble (an odd left pixel is the low nibble of its byte, an
    // even right pixel the high one), the whole bytes between them at once.
    int firstWhole = (left + 1) / 2, endWhole = (right + 1) / 2;
    bool leftNibble = left % 2 == 1, rightNibble = right % 2 == 0;
    for (int y = top; y <= bottom; ++y, r += stride) {
        if (leftNibble) r[left / 2] = static_cast<unsigned char>((r[left / 2] & 0xF0) | c);
        if (rightNibble) r[right / 2] = static_cast<unsigned char>((r[right / 2] & 0x0F) | (c << 4));
        if (endWhole > firstWhole) std::fill(r + firstWhole, r + endWhole, both);
    }
}

void R_A_BitmapCanvas::plotPen(int x, int y, int colour, int width) {
    if (width <= 1) return setPixel(x, y, colour);
    for (int i = 0, n = penOffsets(width); i < n; ++i) setPixel(x + kPen[i][0], y + kPen[i][1], colour);
}

void R_A_BitmapCanvas::line(int x0, int y0, int x1, int y1, int colour, unsigned pattern, int width) {
    if (x0 == x1 && y0 == y1) return;  // the start point alone is the end point: nothing is drawn
    int64_t dx = std::abs(static_cast<int64_t>(x1) - x0);
    int64_t dy = std::abs(static_cast<int64_t>(y1) - y0);
    int sx = x1 >= x0 ? 1 : -1;
    int sy = y1 >= y0 ? 1 : -1;
    if (width <= 1 && (dx == 0 || dy == 0)) {
        if ((pattern & 0xFFFF) != 0xFFFF) return dashedAxisLine(x0, y0, x1, y1, colour, pattern);
        // A thin solid line along an axis is the span from the start up to
        // the end, the end excluded; fillRect clips it to the picture.
        int64_t from = dx == 0 ? y0 : x0, length = dx == 0 ? dy : dx, s = dx == 0 ? sy : sx;
        int64_t lo = s > 0 ? from : from - length + 1, hi = s > 0 ? from + length - 1 : from;
        int64_t limit = dx == 0 ? height_ : width_;
        if (hi < 0 || lo >= limit) return;
        int a = static_cast<int>(std::max<int64_t>(lo, 0)), b = static_cast<int>(std::min<int64_t>(hi, limit - 1));
        if (dx == 0)
            fillRect(x0, a, x0, b, colour);
        else
            fillRect(a, y0, b, y0, colour);
        return;
    }
    // Steep lines (also a line of length 0) step along y, the others along x.
    bool steep = dx <= dy;
    Walk walk{steep ? dy : dx, steep ? dx : dy};
    int64_t major = steep ? y0 : x0, minor = steep ? x0 : y0;
    int sMajor = steep ? sy : sx, sMinor = steep ? sx : sy;
    int64_t majorLimit = steep ? height_ : width_, minorLimit = steep ? width_ : height_;

    // Clip: only steps whose point lies within the picture extended by the pen.
    // A line whose ends both lie there needs no search: every step does.
    int64_t first = 0, last = walk.D - 1;
    auto within = [](int64_t v, int64_t limit) { return v >= -1 && v <= limit; };
    bool inside = within(x0, width_) && within(x1, width_) && within(y0, height_) && within(y1, height_);
    if (!inside) {
        int64_t majorFirst, majorLast, minorLo, minorHi;
        axisRange(major, sMajor, majorLimit, majorFirst, majorLast);
        axisRange(minor, sMinor, minorLimit, minorLo, minorHi);
        if (minorHi < 0) return;
        first = std::max({first, majorFirst, walk.firstWithMinorAtLeast(minorLo)});
        last = std::min({last, majorLast, walk.firstWithMinorAtLeast(minorHi + 1) - 1});
    }
    if (first > last) return;

    // A walk from its start (the usual case) needs no division.
    int64_t e = 2 * walk.d - walk.D;
    if (first > 0) {
        major += sMajor * first;
        minor += sMinor * walk.minor(first);
        e = walk.error(first);
    }
    if (width <= 1 && (pattern & 0xFFFF) == 0xFFFF) {
        // The common thin solid line: one pixel per step, no pattern.
        for (int64_t j = first; j <= last; ++j) {
            int64_t x = steep ? minor : major, y = steep ? major : minor;
            setPixel(static_cast<int>(x), static_cast<int>(y), colour);
            if (e > 0) {
                minor += sMinor;
                e -= 2 * walk.D;
            }
            major += sMajor;
            e += 2 * walk.d;
        }
        return;
    }
    // Step j + 1 takes bit ((j + 1) / q) & 15 of the dash pattern; the
    // quotient and remainder are carried from step to step.
    const int q = patternSteps(width);
    int64_t slot = (first + 1) / q;
    int rest = static_cast<int>((first + 1) % q);
    for (int64_t j = first; j <= last; ++j) {
        bool on = pattern & (1u << (slot & 15));
        if (++rest == q) rest = 0, ++slot;
        if (on) {
            int64_t x = steep ? minor : major, y = steep ? major : minor;
            plotPen(static_cast<int>(x), static_cast<int>(y), colour, width);
        }
        if (e > 0) {
            minor += sMinor;
            e -= 2 * walk.D;
        }
        major += sMajor;
        e += 2 * walk.d;
    }
}

void R_A_BitmapCanvas::dashedAxisLine(int x0, int y0, int x1, int y1, int colour, unsigned pattern) {
    // Step j (0-based) lies at from + s * j along the axis and takes bit
    // (j + 1) & 15 of the pattern, as the walk of a thin line does.
    bool vertical = x0 == x1;
    int64_t fixed = vertical ? x0 : y0, fixedLimit = vertical ? width_ : height_;
    if (fixed < 0 || fixed >= fixedLimit) return;
    int64_t from = vertical ? y0 : x0, to = vertical ? y1 : x1, limit = vertical ? height_ : width_;
    int s = to >= from ? 1 : -1;
    int64_t length = s > 0 ? to - from : from - to;
    // The steps whose pixel lies within the picture.
    int64_t first = s > 0 ? std::max<int64_t>(0, -from) : std::max<int64_t>(0, from - (limit - 1));
    int64_t last = s > 0 ? std::min<int64_t>(length - 1, limit - 1 - from) : std::min<int64_t>(length - 1, from);
    for (int64_t j = first; j <= last; ++j) {
        if (!(pattern & (1u << ((j + 1) & 15)))) continue;
        int at = static_cast<int>(from + s * j);
        if (vertical)
            setPixel(x0, at, colour);
        else
            setPixel(at, y0, colour);
    }
}

void R_A_BitmapCanvas::circle(int x, int y, int radius, int colour) {
    const double c = std::cos(std::numbers::pi / 8);
    const double s = std::sin(std::numbers::pi / 8);
    double u = radius, v = 0;
    for (int chord = 0; chord < 17; ++chord) {
        double u2 = u * c - v * s;
        double v2 = u * s + v * c;
        line(truncToInt(x + u), truncToInt(y + v), truncToInt(x + u2), truncToInt(y + v2), colour, 0xFFFF, 1);
        u = u2;
        v = v2;
    }
}

void R_A_BitmapCanvas::text(int x, int y, int colour, const R_A_BitmapFont& font, int background,
                            std::string_view text) {
    // Positions in 64 bits: a text far off the picture never wraps into it.
    if (background >= 0) {
        int inkTop = 0, inkBottom = 0;
        font.inkRows(text, inkTop, inkBottom);
        int64_t top = int64_t{y} + inkTop, bottom = int64_t{y} + inkBottom - 1;
        int64_t right = int64_t{x} + font.width(text) - 1;
        if (right >= x && right >= 0 && x < width_ && bottom >= 0 && top < height_)
            fillRect(x, static_cast<int>(std::max<int64_t>(top, -1)), static_cast<int>(std::min<int64_t>(right, width_)),
                     static_cast<int>(std::min<int64_t>(bottom, height_)), background);
    }
    int64_t pen = x;
    for (char c : text) {
        const R_A_BitmapFont::Glyph& g = font.glyph(static_cast<unsigned char>(c));
        int64_t left = pen + g.left, top = int64_t{y} + g.top;
        pen += g.advance;
        if (left >= width_ || left + g.width <= 0 || top >= height_ || top + g.height <= 0) continue;
        for (int row = 0; row < g.height; ++row)
            for (int column = 0; column < g.width; ++column)
                if (font.isSet(g, column, row))
                    setPixel(static_cast<int>(left + column), static_cast<int>(top + row), colour);
    }
}

bool R_A_BitmapCanvas::save(R_OutputStream& out, R_A_BitmapSave& saver) const {
    std::vector<const unsigned char*> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) rows[static_cast<size_t>(y)] = row(y);
    return saver.save(out, width_, height_, bytesPerLine_, rows.data());
}

bool R_A_BitmapCanvas::save(const std::string& fileName, R_A_BitmapSave& saver) const {
    if (fileName.empty()) return false;
    R_FileOutputStream out(fileName, R_FileOutputStream::Mode::Scratch);
    if (!out.isOk()) return false;
    bool ok = save(out, saver);
    return out.commit() && ok;
}
