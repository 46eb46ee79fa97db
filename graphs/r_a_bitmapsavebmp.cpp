// The BMP writer: RLE4 row coder and the file layout.
#include "r_a_bitmapsavebmp.h"

#include <algorithm>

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

void put(std::string& out, int byte) { out.push_back(static_cast<char>(byte)); }

// Bytes of a run of bytes equal to row[i]: the k-th following byte joins while
// 2k < r - 3 and the run is shorter than 126 bytes.
int runLength(const unsigned char* row, int i, int r) {
    int length = 1;
    for (int k = 1; 2 * k < r - 3 && length < kMaxRunBytes && row[i + k] == row[i]; ++k) ++length;
    return length;
}

// Bytes worth writing in absolute mode from row[i]: up to the last change of
// value before a stretch of 12 equal bytes, the row's end or 124 bytes.
int literalLength(const unsigned char* row, int i, int r) {
    int lastChange = i;
    int equal = 1;
    for (int p = i + 1; 2 * (p - i) < r - 2; ++p) {
        if (row[p] != row[lastChange]) {
            lastChange = p;
            equal = 1;
            if (p - i > kMaxLiteralBytes) break;
        } else if (++equal == kLiteralStopEqual) {
            break;
        }
    }
    return lastChange - i;
}
}  // namespace

void R_A_BitmapSaveBMP::encodeRow(const unsigned char* row, int width, std::string& out) {
    int r = width;
    int i = 0;
    while (r > 0) {
        if (r <= 2) {
            put(out, r);
            put(out, row[i]);
            return;
        }
        if (r <= 4) {
            put(out, 2);
            put(out, row[i]);
            i += 1;
            r -= 2;
            continue;
        }
        int run = runLength(row, i, r);
        if (run >= 3) {
            put(out, 2 * run);
            put(out, row[i]);
            i += run;
            r -= 2 * run;
            continue;
        }
        int n = literalLength(row, i, r);
        if (n >= 2) {
            n = std::min(n, kMaxLiteralBytes);
            put(out, 0);
            put(out, 2 * n);
            out.append(reinterpret_cast<const char*>(row + i), static_cast<size_t>(n));
            if (n % 2 == 1) put(out, 0);  // absolute blocks end on a word boundary
            i += n;
            r -= 2 * n;
        } else {
            put(out, 2);
            put(out, row[i]);
            i += 1;
            r -= 2;
        }
    }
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
    std::string pixels;
    pixels.reserve(static_cast<size_t>(height) * static_cast<size_t>(bytesPerLine) / 2 + 2);
    for (int y = height - 1; y >= 0; --y) {
        encodeRow(rows[y], width, pixels);
        put(pixels, 0);
        put(pixels, y == 0 ? 1 : 0);
    }
    if (height == 0) {  // no rows: the end-of-bitmap code alone keeps the file readable
        put(pixels, 0);
        put(pixels, 1);
    }
    uint32_t imageSize = static_cast<uint32_t>(pixels.size());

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
    out.writeBlock(pixels);
    return out.isOk();
}
