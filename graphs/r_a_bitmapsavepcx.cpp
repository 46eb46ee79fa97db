// The PCX writer: header and the per-row run-length coder.
#include "r_a_bitmapsavepcx.h"

#include "r_assert.h"
#include "r_bufferoutputstream.h"
#include "r_outputstream.h"

namespace {
constexpr int kColourMap = 16;
constexpr int kColourMapEnd = 64;
constexpr size_t kFiller = 70;  // the header's unused bytes up to 128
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
    // The file is gathered in memory and handed to the sink in one block.
    R_BufferOutputStream file;
    const unsigned char start[4] = {10, 5, 1, 4};  // manufacturer, version, encoding: RLE, bits per pixel
    file.writeBlock(start, sizeof start);
    file.writeUInt16(0);                                  // window x min
    file.writeUInt16(0);                                  // window y min
    file.writeUInt16(static_cast<unsigned>(width - 1));   // window x max
    file.writeUInt16(static_cast<unsigned>(height - 1));  // window y max
    file.writeUInt16(75);                                 // horizontal resolution
    file.writeUInt16(75);                                 // vertical resolution
    file.writeBlock(&header_[kColourMap], kColourMapEnd - kColourMap);
    file.putByte(0);                                      // reserved
    file.putByte(1);                                      // colour planes
    file.writeUInt16(static_cast<unsigned>(fileBytesPerLine));  // bytes per line
    file.writeUInt16(1);                                  // palette information
    file.writeBlock(&header_[kFiller], header_.size() - kFiller);
    for (int y = 0; y < height; ++y) encodeRow(file, rows[y], bytesPerLine, fileBytesPerLine);
    out.writeBlock(file.data());
    return out.isOk();
}
