// The BMP and PCX writers: exact bytes of small pictures, the run-length
// coders, the palette and write failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "r_a_bitmapsavebmp.h"
#include "r_a_bitmapsavepcx.h"
#include "r_bufferoutputstream.h"
#include "r_testhex.h"

namespace {
// Pixels of a row of RLE4 codes (no end-of-line code), decoded by the
// format's rules: a count n > 0 repeats the two nibbles of the next byte
// for n pixels; 0 and n >= 3 is n literal pixels padded to a 16-bit word.
std::vector<int> decodeRle4Row(const std::string& codes) {
    std::vector<int> pixels;
    size_t p = 0;
    auto byte = [&](size_t at) { return static_cast<unsigned char>(codes.at(at)); };
    while (p < codes.size()) {
        // A nonzero first byte is a run: that many pixels alternate the high and low nibble of the
        // next byte, high first, so "03 AB" gives A, B, A.
        int count = byte(p);
        if (count > 0) {
            unsigned char value = byte(p + 1);
            for (int k = 0; k < count; ++k) pixels.push_back(k % 2 == 0 ? value >> 4 : value & 15);
            p += 2;
            continue;
        }
        // A zero first byte is an escape, and inside a row only the absolute form with n >= 3 may
        // appear, because 0, 1 and 2 are the end-of-line, end-of-bitmap and delta codes. The
        // failure is recorded, and the pixels decoded so far are returned.
        int n = byte(p + 1);
        EXPECT_GE(n, 3) << "escape code inside a row at " << p;
        if (n < 3) return pixels;
        // n literal pixels fill (n + 1) / 2 bytes, and the block is padded to an even byte count.
        // For n = 5 that is 3 bytes plus one pad, so p moves on by 6.
        size_t bytes = static_cast<size_t>((n + 1) / 2);
        for (int k = 0; k < n; ++k) {
            unsigned char value = byte(p + 2 + static_cast<size_t>(k / 2));
            pixels.push_back(k % 2 == 0 ? value >> 4 : value & 15);
        }
        p += 2 + bytes + (bytes % 2);
    }
    return pixels;
}

// Encodes one packed row given as hex, two pixels a byte with the high nibble first, and returns
// the codes as hex so that a mismatch prints readably.
std::string bmpRow(const std::string& rowHex, int width) {
    std::string row = unhex(rowHex);
    std::string out;
    R_A_BitmapSaveBMP::encodeRow(reinterpret_cast<const unsigned char*>(row.data()), width, out);
    return hex(out);
}

// Only have bytes are taken from the row while n bytes are coded; the "odd line padded" case shows
// that the bytes past have are coded as 0.
std::string pcxRow(const std::string& row, int have, int n) {
    R_BufferOutputStream out;
    R_A_BitmapSavePCX::encodeRow(out, reinterpret_cast<const unsigned char*>(row.data()), have, n);
    return hex(out.data());
}

// Space-separated copies in the layout of hex(), e.g. ("00", 3) gives "00 00 00".
std::string repeatHex(const std::string& byteHex, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + byteHex;
    return out;
}
}  // namespace

TEST(BitmapSaveBMP, OneWhitePixelGivesTheWholeFile) {
    R_A_BitmapSaveBMP bmp;
    bmp.setColor(0, 255, 255, 255);
    bmp.setColor(1, 0x12, 0x34, 0x56);
    // The third argument of save is the bytes per row. A one-pixel row uses only the high nibble
    // of the row's first byte.
    std::vector<unsigned char> row(16, 0);
    const unsigned char* rows[] = {row.data()};
    R_BufferOutputStream out;
    ASSERT_TRUE(bmp.save(out, 1, 1, 16, rows));
    // The palette always has 16 four-byte entries, blue first: the two colours set, then 14 zero
    // entries (56 bytes). Header and palette give the offset 118, and the four code bytes bring
    // the file to 122. The pixel codes are "01 00", one pixel of colour 0, then "00 01": the
    // end-of-bitmap code takes the place of the last row's end-of-line.
    std::string expected =
        "42 4D 7A 00 00 00 00 00 00 00 76 00 00 00 "                    // "BM", 122 bytes, offset 118
        "28 00 00 00 01 00 00 00 01 00 00 00 01 00 04 00 02 00 00 00 "  // 40, 1 x 1, 1 plane, 4 bits, RLE4
        "04 00 00 00 4B 00 00 00 4B 00 00 00 00 00 00 00 00 00 00 00 "  // image 4, 75 x 75, colours 0, 0
        "FF FF FF 00 56 34 12 00 " +
        repeatHex("00", 56) + " 01 00 00 01";
    EXPECT_EQ(hex(out.data()), expected);
}

TEST(BitmapSaveBMP, RowsAreWrittenBottomUpWithEndCodes) {
    R_A_BitmapSaveBMP bmp;
    std::vector<unsigned char> top(16, 0x12), bottom(16, 0x34);
    const unsigned char* rows[] = {top.data(), bottom.data()};
    R_BufferOutputStream out;
    ASSERT_TRUE(bmp.save(out, 2, 2, 16, rows));
    // The bottom row comes first: its run "02 34", end of line "00 00", then the top row's run "02
    // 12" and end of bitmap "00 01". At width 2 each row is one run.
    EXPECT_EQ(hex(out.data().substr(118)), "02 34 00 00 02 12 00 01");
    // The image size counts the eight code bytes.
    EXPECT_EQ(hex(out.data().substr(34, 4)), "08 00 00 00");  // image size
}

TEST(BitmapSaveBMP, RowCoderFollowsRunsAndAbsoluteBlocks) {
    // Worked cases follow the plain rules below. Width 10 of equal bytes: the run may take byte k
    // only while 2k < 7, so it stops at 4 bytes ("08 11") and the last two pixels go out as "02
    // 11". Width 3: three pixels left, so a pair "02 AB", then the lone pixel "01 CD".
    const struct {
        const char* id;
        std::string row;
        int width;
        std::string codes;
    } cases[] = {
        {"one pixel", "AB", 1, "01 AB"},
        {"two pixels", "AB", 2, "02 AB"},
        {"three pixels", "AB CD", 3, "02 AB 01 CD"},
        {"four pixels", "AB CD", 4, "02 AB 02 CD"},
        {"width 10 equal", "11 11 11 11 11", 10, "08 11 02 11"},
        {"odd block padded, tail in pairs", "01 02 03 44 44 44", 12, "00 06 01 02 03 00 02 44 02 44 02 44"},
        {"even block unpadded", "01 02 03 04 55 55", 12, "00 08 01 02 03 04 02 55 02 55"},
        {"row of 512 zero pixels", repeatHex("00", 256), 512, "FC 00 FC 00 06 00 02 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(bmpRow(c.row, c.width), c.codes);
    }
}

TEST(BitmapSaveBMP, LongLiteralStretchIsSplitAt124Bytes) {
    std::string row;
    for (int i = 0; i < 150; ++i) row += static_cast<char>(i);
    std::string out;
    R_A_BitmapSaveBMP::encodeRow(reinterpret_cast<const unsigned char*>(row.data()), 300, out);
    ASSERT_GT(out.size(), 128u);
    // 150 distinct bytes give no runs, so the first absolute block stops at the cap of 124 bytes,
    // 248 pixels (F8).
    EXPECT_EQ(hex(out.substr(0, 3)), "00 F8 00");
    // The literal bytes start at offset 2, so offset 125 holds byte 123 (7B). 124 is even, so no
    // pad follows. 52 pixels are then left, and the scan may look only at p - i < 25, which gives
    // a block of 24 bytes, 48 pixels (30).
    EXPECT_EQ(hex(out.substr(125, 3)), "7B 00 30");  // last literal byte, then the next block's escape
}

TEST(BitmapSaveBMP, RowCodesDecodeToTheRow) {
    std::mt19937 random(2002);
    for (int trial = 0; trial < 400; ++trial) {
        int width = 1 + static_cast<int>(random() % 600);
        // At least (width + 1) / 2 bytes, enough for every pixel of an odd width.
        std::vector<unsigned char> row(static_cast<size_t>(width / 2 + 1));
        // Stretches of equal and of mixed bytes, so that both kinds of block occur.
        for (size_t i = 0; i < row.size();) {
            size_t len = 1 + random() % 40;
            bool equal = random() % 2;
            // Every third trial uses only the bytes 0 and 1, so long equal stretches occur even in
            // the "mixed" parts.
            unsigned char value = static_cast<unsigned char>(random() % (trial % 3 == 0 ? 2 : 256));
            for (size_t k = 0; k < len && i < row.size(); ++k, ++i)
                row[i] = equal ? value : static_cast<unsigned char>(random());
        }
        std::string codes;
        R_A_BitmapSaveBMP::encodeRow(row.data(), width, codes);
        std::vector<int> expected;
        // The expected pixels unpack each byte high nibble first, the order the decoder uses.
        for (int x = 0; x < width; ++x) expected.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
        SCOPED_TRACE("trial " + std::to_string(trial) + " width " + std::to_string(width));
        ASSERT_EQ(decodeRle4Row(codes), expected);
        // 252 pixels is 126 bytes of run, and 248 pixels is 124 bytes of absolute block. The walk
        // reuses the decoder's padding rule to step from code to code.
        for (size_t p = 0; p < codes.size();) {  // no run over 252 pixels, no block over 248
            unsigned count = static_cast<unsigned char>(codes[p]);
            unsigned n = static_cast<unsigned char>(codes[p + 1]);
            if (count > 0) {
                EXPECT_LE(count, 252u);
                p += 2;
            } else {
                EXPECT_LE(n, 248u);
                size_t bytes = (n + 1) / 2;
                p += 2 + bytes + bytes % 2;
            }
        }
    }
}

// The row coder's rules written plainly, a byte at a time: runs of at least
// three bytes (a byte k joins while 2k < r - 3, at most 126 bytes), absolute
// blocks up to the last change before twelve equal bytes (at most 124 bytes,
// only bytes p with 2 (p - i) < r - 2 looked at), the rest two pixels a code.
std::string plainRowCodes(const std::vector<unsigned char>& row, int width) {
    std::string out;
    auto put = [&](int b) { out.push_back(static_cast<char>(b)); };
    // r counts the pixels still to write, and i is the byte they start in. Every step consumes
    // whole bytes, so the two stay aligned.
    int r = width, i = 0;
    while (r > 0) {
        // The last one or two pixels go out as one run of that length. An odd width ends here with
        // a 01 code, whose low nibble is never drawn.
        if (r <= 2) {
            put(r), put(row[i]);
            break;
        }
        // With three or four pixels left, the first two go out as a pair and the rest at the next
        // step, never as a run or a block.
        if (r <= 4) {
            put(2), put(row[i]), i += 1, r -= 2;
            continue;
        }
        int run = 1;
        // The bound keeps at least two pixels after the run. For r = 10, bytes 1 to 3 may join,
        // the run is 4 bytes and 2 pixels remain.
        for (int k = 1; 2 * k < r - 3 && run < 126 && row[i + k] == row[i]; ++k) ++run;
        if (run >= 3) {
            put(2 * run), put(row[i]), i += run, r -= 2 * run;
            continue;
        }
        // last marks the start of the newest stretch of equal bytes and equal its length. Twelve
        // equal bytes end the scan so that they can become a run, and the block covers only the
        // bytes before last.
        int last = i, equal = 1;
        for (int p = i + 1; 2 * (p - i) < r - 2; ++p) {
            if (row[p] != row[last]) {
                last = p, equal = 1;
                // Past 124 bytes the block can grow no further; the min below cuts it to 124.
                if (p - i > 124) break;
            } else if (++equal == 12) {
                break;
            }
        }
        int n = std::min(last - i, 124);
        // Absolute mode needs at least three pixels, so a block needs at least two bytes. A single
        // changing byte goes out as a pair instead.
        if (n >= 2) {
            put(0), put(2 * n);
            for (int k = 0; k < n; ++k) put(row[i + k]);
            // An odd byte count is padded to a 16-bit word, as the decoder expects.
            if (n % 2 == 1) put(0);
            i += n, r -= 2 * n;
        } else {
            put(2), put(row[i]), i += 1, r -= 2;
        }
    }
    return out;
}

// Rows of runs just under, at and over the limits (3, 12, 124, 126 bytes),
// of noise and of two alternating values: the coder writes exactly the codes
// of the plain rules.
TEST(BitmapSaveBMP, RowCoderWritesTheCodesOfThePlainRules) {
    std::mt19937 random(1250);
    // Stretch lengths just under, at and over the thresholds of the plain rules (3, 12, 124 and
    // 126 bytes).
    const size_t lengths[] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 16, 17, 30, 123, 124, 125, 126, 127, 200};
    for (int trial = 0; trial < 3000; ++trial) {
        int width = 1 + static_cast<int>(random() % 700);
        std::vector<unsigned char> row(static_cast<size_t>(width / 2 + 1));
        for (size_t i = 0; i < row.size();) {
            size_t len = lengths[random() % std::size(lengths)];
            int kind = static_cast<int>(random() % 3);
            // Odd trials draw from three values only, so equal neighbours are common. b differs
            // from a in both nibbles, which keeps the alternating kind from forming runs.
            unsigned char a = static_cast<unsigned char>(random() % (trial % 2 ? 3 : 256)), b = a ^ 0x11;
            for (size_t k = 0; k < len && i < row.size(); ++k, ++i)
                row[i] = kind == 0 ? a : kind == 1 ? static_cast<unsigned char>(random() % 4) : (k % 2 ? a : b);
        }
        std::string codes;
        R_A_BitmapSaveBMP::encodeRow(row.data(), width, codes);
        SCOPED_TRACE("trial " + std::to_string(trial) + " width " + std::to_string(width));
        // Compared as hex so that the failure shows the first differing code.
        ASSERT_EQ(hex(codes), hex(plainRowCodes(row, width)));
    }
}

TEST(BitmapSavePCX, SmallPictureGivesTheWholeFile) {
    R_A_BitmapSavePCX pcx;
    pcx.setColor(0, 255, 255, 255);
    pcx.setColor(15, 0x12, 0x34, 0x56);
    std::vector<unsigned char> top(16, 0), bottom(16, 0);
    top[0] = 0x1F;
    bottom[1] = 0xC5;
    const unsigned char* rows[] = {top.data(), bottom.data()};
    R_BufferOutputStream out;
    ASSERT_TRUE(pcx.save(out, 3, 2, 16, rows));
    // The colour map has 16 three-byte entries: index 0, then 14 zero entries (42 bytes), then
    // index 15. The bytes per line come from the row stride of 16, not from the 3 pixels. Top row:
    // 1F is below C0 and is written alone, then CF 00 is a run of 15 zeros. Bottom row: a lone 00,
    // then C5 needs the count prefix C1 because it is C0 or above, then a run of 14.
    std::string expected =
        "0A 05 01 04 00 00 00 00 02 00 01 00 4B 00 4B 00 "  // PCX 5, RLE, 4 bits, window 0..2 x 0..1, 75 dpi
        "FF FF FF " + repeatHex("00", 42) + " 12 34 56 "      // colour map
        "00 01 10 00 01 00 " + repeatHex("00", 58) +          // 1 plane, 16 bytes a line, palette info 1
        " 1F CF 00 "                                          // top row: 0x1F, then 15 zero bytes
        "00 C1 C5 CE 00";                                      // bottom row: 0x00, 0xC5, 14 zero bytes
    EXPECT_EQ(hex(out.data()), expected);
}

TEST(BitmapSavePCX, RowCoderWritesRunsOfAtMost63) {
    // 272 zeros make four runs of 63 (FF is C0 | 63) and one of 20 (D4), since 4 × 63 + 20 = 272.
    // 64 equal bytes give a run of 63 and one literal. Bytes from C0 up always need a C1 prefix,
    // even alone.
    const struct {
        const char* id;
        std::string row;
        int have, n;
        std::string codes;
    } cases[] = {
        {"272 zero bytes", std::string(272, '\0'), 272, 272, "FF 00 FF 00 FF 00 FF 00 D4 00"},
        {"byte 0xC5 alone", "\xC5", 1, 1, "C1 C5"},
        {"byte 0xC0 alone", "\xC0", 1, 1, "C1 C0"},
        {"byte 0x41 alone", "A", 1, 1, "41"},
        {"byte 0xBF alone", "\xBF", 1, 1, "BF"},
        {"pair then singles", "AAB\xC5", 4, 4, "C2 41 42 C1 C5"},
        {"64 equal bytes", std::string(64, '\x07'), 64, 64, "FF 07 07"},
        {"odd line padded with 0", "\x11\x11\x11", 3, 4, "C3 11 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pcxRow(c.row, c.have, c.n), c.codes);
    }
}

TEST(BitmapSavePCX, OddBytesPerLineIsRoundedUpInTheHeader) {
    R_A_BitmapSavePCX pcx;
    unsigned char row[3] = {0x12, 0x34, 0x56};
    const unsigned char* rows[] = {row};
    R_BufferOutputStream out;
    ASSERT_TRUE(pcx.save(out, 6, 1, 3, rows));
    // Offset 66 holds the bytes per line; a stride of 3 is rounded up to 4.
    EXPECT_EQ(hex(out.data().substr(66, 2)), "04 00");
    // The image data starts after the 128-byte header: the three row bytes, each below C0 and so
    // written bare, then the pad byte 0.
    EXPECT_EQ(hex(out.data().substr(128)), "12 34 56 00");
}

TEST(BitmapSave, SetColorByCodeUsesTheColourNames) {
    R_A_BitmapSavePCX pcx;
    EXPECT_TRUE(pcx.setColorByCode(1, "gold"));
    EXPECT_TRUE(pcx.setColorByCode(2, "#102030"));
    EXPECT_FALSE(pcx.setColorByCode(3, "no such colour"));
    unsigned char row[16] = {};
    const unsigned char* rows[] = {row};
    R_BufferOutputStream out;
    ASSERT_TRUE(pcx.save(out, 1, 1, 16, rows));
    // Offset 16 + 3 skips the header's first fields and colour 0, leaving colours 1 to 3. Colour 3
    // stays 00 00 00 after the failed name.
    EXPECT_EQ(hex(out.data().substr(16 + 3, 9)), "FF D7 00 10 20 30 00 00 00");
}

TEST(BitmapSave, EveryWriteFailureIsReported) {
    std::vector<unsigned char> row(16, 0x5A);
    const unsigned char* rows[] = {row.data(), row.data()};
    R_A_BitmapSaveBMP bmp;
    R_A_BitmapSavePCX pcx;
    for (R_A_BitmapSave* saver : {static_cast<R_A_BitmapSave*>(&bmp), static_cast<R_A_BitmapSave*>(&pcx)}) {
        R_BufferOutputStream whole;
        ASSERT_TRUE(saver->save(whole, 30, 2, 16, rows));
        size_t size = whole.getLength();
        // Every length short of the whole file, zero included, must make save return false.
        for (size_t n = 0; n < size; ++n) {
            std::string buffer(n, '\0');
            // The stream writes into the n bytes of buffer and has no room beyond them.
            R_BufferOutputStream cut(buffer.data(), n);
            EXPECT_FALSE(saver->save(cut, 30, 2, 16, rows)) << "room for " << n << " of " << size << " bytes";
        }
    }
}

TEST(BitmapSaveDeathTest, PaletteIndexOutOfRangeIsAPreconditionFailure) {
    R_A_BitmapSaveBMP bmp;
    R_A_BitmapSavePCX pcx;
    // The death message is the asserted condition, so it names the valid range of 0 to 15.
    EXPECT_DEATH(bmp.setColor(16, 0, 0, 0), "index >= 0 && index < 16");
    EXPECT_DEATH(pcx.setColor(-1, 0, 0, 0), "index >= 0 && index < 16");
    EXPECT_DEATH(bmp.setColorByCode(16, "red"), "code && index >= 0 && index < 16");
    EXPECT_DEATH(bmp.setColorByCode(0, nullptr), "code && index >= 0 && index < 16");
}
