// The BMP writer: RLE4 row coder and the file layout.
#include "r_a_bitmapsavebmp.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "r_assert.h"
#include "r_outputstream.h"

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteSize = 64;
constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;  // 118
constexpr int kCompressionRLE4 = 2;
constexpr int kPixelsPerMetre = 75;
constexpr int kMaxRunBytes = 126;
constexpr int kMaxLiteralBytes = 124;
constexpr int kLiteralStopEqual = 12;

// The first p in [from, to) with row[p] != value, or to; eight bytes a step.
int firstDifferent(const unsigned char* row, int from, int to, unsigned char value) {
    const uint64_t pattern = 0x0101010101010101ull * value;
    int p = from;
    for (; p + 8 <= to; p += 8) {
        uint64_t word;
        std::memcpy(&word, row + p, 8);
        if (uint64_t diff = word ^ pattern) {
            int bits = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return p + bits / 8;
        }
    }
    while (p < to && row[p] == value) ++p;
    return p;
}

// Bytes of a run of bytes equal to row[i]: the k-th following byte joins while
// 2k < r - 3 and the run is shorter than 126 bytes (r >= 5).
int runLength(const unsigned char* row, int i, int r) {
    int lastK = std::min(kMaxRunBytes - 1, (r - 4) / 2);
    return firstDifferent(row, i + 1, i + lastK + 1, row[i]) - i;
}

// Bytes worth writing in absolute mode from row[i]: up to the last change of
// value before a stretch of 12 equal bytes, the row's end or 124 bytes. The
// bytes p with 2 (p - i) < r - 2 are looked at (r >= 5).
int literalLength(const unsigned char* row, int i, int r) {
    const int end = i + (r - 3) / 2 + 1;
    int lastChange = i;
    for (;;) {
        // The change after lastChange, looked for until it would be the 12th
        // equal byte in a row or the end.
        int limit = std::min(end, lastChange + kLiteralStopEqual);
        int p = firstDifferent(row, lastChange + 1, limit, row[lastChange]);
        if (p == limit) break;
        lastChange = p;
        if (p - i > kMaxLiteralBytes) break;
    }
    return lastChange - i;
}
}  // namespace

namespace {
// The most bytes encodeRow appends for a row of width pixels: every code
// takes at least one byte of pixels and writes at most two bytes per byte.
size_t maxRowCodes(int width) { return 2 * (static_cast<size_t>(width) / 2 + 1) + 4; }

// Writes the RLE4 codes of one row from o on; returns the end of the codes.
unsigned char* encodeRowTo(const unsigned char* row, int width, unsigned char* o) {
    int r = width;
    int i = 0;
    while (r > 0) {
        if (r <= 2) {
            *o++ = static_cast<unsigned char>(r);
            *o++ = row[i];
            return o;
        }
        if (r <= 4) {
            *o++ = 2;
            *o++ = row[i];
            i += 1;
            r -= 2;
            continue;
        }
        int run = runLength(row, i, r);
        if (run >= 3) {
            *o++ = static_cast<unsigned char>(2 * run);
            *o++ = row[i];
            i += run;
            r -= 2 * run;
            continue;
        }
        int n = literalLength(row, i, r);
        if (n >= 2) {
            n = std::min(n, kMaxLiteralBytes);
            *o++ = 0;
            *o++ = static_cast<unsigned char>(2 * n);
            // Blocks are short: eight bytes a move, not a string copy that
            // takes longer to start than to finish.
            const unsigned char* from = row + i;
            int k = 0;
            for (; k + 8 <= n; k += 8) std::memcpy(o + k, from + k, 8);
            for (; k < n; ++k) o[k] = from[k];
            o += n;
            if (n % 2 == 1) *o++ = 0;  // absolute blocks end on a word boundary
            i += n;
            r -= 2 * n;
        } else {
            *o++ = 2;
            *o++ = row[i];
            i += 1;
            r -= 2;
        }
    }
    return o;
}
}  // namespace

void R_A_BitmapSaveBMP::encodeRow(const unsigned char* row, int width, std::string& out) {
    size_t start = out.size();
    out.resize(start + maxRowCodes(width));
    unsigned char* base = reinterpret_cast<unsigned char*>(out.data());
    out.resize(static_cast<size_t>(encodeRowTo(row, width, base + start) - base));
}

void R_A_BitmapSaveBMP::setColor(int index, unsigned red, unsigned green, unsigned blue) {
    R_REQUIRE(index >= 0 && index < 16, "index >= 0 && index < 16");
    unsigned char* entry = &palette_[static_cast<size_t>(index) * 4];
    entry[0] = static_cast<unsigned char>(blue);
    entry[1] = static_cast<unsigned char>(green);
    entry[2] = static_cast<unsigned char>(red);
    entry[3] = 0;
}

bool R_A_BitmapSaveBMP::save(R_OutputStream& out, int width, int height, int bytesPerLine,
                             const unsigned char* const* rows) {
    R_REQUIRE(width >= 0 && height >= 0 && bytesPerLine * 2 >= width && (rows || height == 0),
              "width >= 0 && height >= 0 && bytesPerLine * 2 >= width && rows");
    // Rows bottom-up; the top row (written last) ends the bitmap.
    auto pixels = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(height) *
                                                                   (maxRowCodes(width) + 2) + 2);
    unsigned char* o = pixels.get();
    for (int y = height - 1; y >= 0; --y) {
        o = encodeRowTo(rows[y], width, o);
        *o++ = 0;
        *o++ = y == 0 ? 1 : 0;
    }
    if (height == 0) {  // no rows: the end-of-bitmap code alone keeps the file readable
        *o++ = 0;
        *o++ = 1;
    }
    uint32_t imageSize = static_cast<uint32_t>(o - pixels.get());

    // File header.
    out.putByte('B');
    out.putByte('M');
    out.writeInt32(static_cast<int32_t>(kPixelOffset + imageSize));  // file size
    out.writeUInt16(0);                                               // reserved
    out.writeUInt16(0);                                               // reserved
    out.writeInt32(kPixelOffset);                                     // pixel data offset
    // Information header.
    out.writeInt32(kInfoHeaderSize);                   // header size
    out.writeInt32(width);                             // width
    out.writeInt32(height);                            // height, positive: bottom-up
    out.writeUInt16(1);                                // planes
    out.writeUInt16(4);                                // bits per pixel
    out.writeInt32(kCompressionRLE4);                  // compression
    out.writeInt32(static_cast<int32_t>(imageSize));   // image size
    out.writeInt32(kPixelsPerMetre);                   // horizontal resolution
    out.writeInt32(kPixelsPerMetre);                   // vertical resolution
    out.writeInt32(0);                                 // colours used
    out.writeInt32(0);                                 // important colours
    out.writeBlock(palette_.data(), palette_.size());
    out.writeBlock(pixels.get(), imageSize);
    return out.isOk();
}
