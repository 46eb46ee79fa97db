// The PCX writer: header and the per-row run-length coder.
#include "r_a_bitmapsavepcx.h"

#include "r_assert.h"
#include "r_bufferoutputstream.h"
#include "r_outputstream.h"

namespace {
constexpr int kColourMap = 16;
constexpr int kMaxRun = 63;
constexpr int kRunFlag = 192;

// A single byte below 192 stands for itself; anything else is a count byte
// (192 + length) followed by the value.
void writeRun(R_OutputStream& out, unsigned char value, int length) {
    if (length == 1 && value < kRunFlag) {
        out.putByte(value);
        return;
    }
    out.putByte(static_cast<unsigned char>(kRunFlag + length));
    out.putByte(value);
}

void setUInt16(unsigned char* at, unsigned value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}
}  // namespace

void R_A_BitmapSavePCX::setColor(int index, unsigned red, unsigned green, unsigned blue) {
    R_REQUIRE(index >= 0 && index < 16, "index >= 0 && index < 16");
    unsigned char* entry = &header_[kColourMap + static_cast<size_t>(index) * 3];
    entry[0] = static_cast<unsigned char>(red);
    entry[1] = static_cast<unsigned char>(green);
    entry[2] = static_cast<unsigned char>(blue);
}

void R_A_BitmapSavePCX::encodeRow(R_OutputStream& out, const unsigned char* row, int have, int n) {
    if (n <= 0) return;
    unsigned char value = have > 0 ? row[0] : 0;
    int length = 1;
    for (int p = 1; p < n; ++p) {
        unsigned char b = p < have ? row[p] : 0;
        if (b == value && length < kMaxRun) {
            ++length;
            continue;
        }
        writeRun(out, value, length);
        value = b;
        length = 1;
    }
    writeRun(out, value, length);
}

bool R_A_BitmapSavePCX::save(R_OutputStream& out, int width, int height, int bytesPerLine,
                             const unsigned char* const* rows) {
    R_REQUIRE(width >= 0 && height >= 0 && bytesPerLine * 2 >= width && (rows || height == 0),
              "width >= 0 && height >= 0 && bytesPerLine * 2 >= width && rows");
    int fileBytesPerLine = bytesPerLine + (bytesPerLine % 2);  // PCX lines hold an even count
    std::array<unsigned char, 128> header = header_;
    header[0] = 10;                                            // manufacturer
    header[1] = 5;                                             // version
    header[2] = 1;                                             // encoding: RLE
    header[3] = 4;                                             // bits per pixel
    setUInt16(&header[4], 0);                                  // window x min
    setUInt16(&header[6], 0);                                  // window y min
    setUInt16(&header[8], static_cast<unsigned>(width - 1));   // window x max
    setUInt16(&header[10], static_cast<unsigned>(height - 1)); // window y max
    setUInt16(&header[12], 75);                                // horizontal resolution
    setUInt16(&header[14], 75);                                // vertical resolution
    header[64] = 0;                                            // reserved
    header[65] = 1;                                            // colour planes
    setUInt16(&header[66], static_cast<unsigned>(fileBytesPerLine));  // bytes per line
    setUInt16(&header[68], 1);                                 // palette information
    // The file is gathered in memory and handed to the sink in one block.
    R_BufferOutputStream file;
    file.writeBlock(header.data(), header.size());
    for (int y = 0; y < height; ++y) encodeRow(file, rows[y], bytesPerLine, fileBytesPerLine);
    out.writeBlock(file.data());
    return out.isOk();
}
