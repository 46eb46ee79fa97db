// Drawing a picture file: BMP files of 24 and 4 bits (row padding, bottom-up
// rows, BGR order, colour table) land pixel for pixel at their place, and a
// file that is missing or no picture draws nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "r_bitmapfile.h"
#include "r_testtemp.h"

namespace {

using Rgb = uint32_t;  // 0xRRGGBB
constexpr Rgb kGrey = 0x808080;

void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file with a 40-byte information header; rows are given top first
// and written bottom up, each padded to four bytes.
std::string bmp(int width, const std::vector<std::string>& topFirstRows, int bits, const std::vector<Rgb>& table) {
    std::string pixels;
    for (auto row = topFirstRows.rbegin(); row != topFirstRows.rend(); ++row) {
        std::string padded = *row;
        while (padded.size() % 4) padded.push_back('\0');
        pixels += padded;
    }
    uint32_t tableSize = static_cast<uint32_t>(table.size()) * 4;
    uint32_t offset = 14 + 40 + tableSize;
    std::string out = "BM";
    put32(out, offset + static_cast<uint32_t>(pixels.size()));  // file size
    put32(out, 0);                                             // reserved
    put32(out, offset);                                        // offset of the pixels
    put32(out, 40);                                            // header size
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(topFirstRows.size()));    // height, bottom up
    put16(out, 1);                                             // planes
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0);                                             // no compression
    put32(out, static_cast<uint32_t>(pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(table.size()));           // colours used
    put32(out, 0);
    for (Rgb c : table) {
        out.push_back(static_cast<char>(c & 0xFF));          // blue
        out.push_back(static_cast<char>((c >> 8) & 0xFF));   // green
        out.push_back(static_cast<char>((c >> 16) & 0xFF));  // red
        out.push_back('\0');
    }
    return out + pixels;
}

std::string bgr(Rgb c) {
    return {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF)};
}

// An 8 x 5 surface filled with grey.
class Surface {
public:
    Surface() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 5)), cr_(cairo_create(surface_)) {
        cairo_set_source_rgb(cr_, 128 / 255.0, 128 / 255.0, 128 / 255.0);
        cairo_paint(cr_);
    }
    ~Surface() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* cr() { return cr_; }
    Rgb at(int x, int y) {
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // Every pixel: the picture's (rows top first) where it lies at x0, y0,
    // grey elsewhere.
    void expectPicture(const std::vector<std::vector<Rgb>>& picture, int x0, int y0) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                int px = x - x0, py = y - y0;
                bool inside = py >= 0 && py < static_cast<int>(picture.size()) && px >= 0 &&
                              px < static_cast<int>(picture[py].size());
                EXPECT_EQ(at(x, y), inside ? picture[py][px] : kGrey) << "pixel " << x << "," << y;
            }
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

constexpr Rgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000,
              kYellow = 0xFFFF00;

}  // namespace

TEST(DrawBitmapFile, DrawsTrueColourAndPaletteBitmapsAtTheirPlace) {
    // A red-on-blue picture 3 wide and 2 high, no two pixels alike by row or
    // column, so swapped channels, flipped rows and padding faults show.
    const std::vector<std::vector<Rgb>> picture = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kYellow}};
    const std::vector<Rgb> table = {kBlack, kRed, kGreen, kBlue, kWhite, kYellow, 0x123456, 0x654321,
                                    0,      0,    0,      0,     0,      0,       0,        0};
    struct Case {
        const char* id;
        std::string bytes;
    } cases[] = {
        {"24-bit", bmp(3,
                       {bgr(kRed) + bgr(kGreen) + bgr(kBlue), bgr(kWhite) + bgr(kBlack) + bgr(kYellow)}, 24, {})},
        // Indices 1 2 3 and 4 0 5, two to a byte.
        {"4-bit", bmp(3, {std::string("\x12\x30", 2), std::string("\x40\x50", 2)}, 4, table)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir temp;
        writeWholeFile(temp.file("picture.bmp"), c.bytes);
        Surface surface;
        EXPECT_TRUE(drawBitmapFile(temp.file("picture.bmp"), surface.cr(), 2, 1));
        surface.expectPicture(picture, 2, 1);
    }
}

TEST(DrawBitmapFile, AFileThatIsNoPictureDrawsNothing) {
    R_TestTempDir temp;
    writeWholeFile(temp.file("text.bmp"), "BM this is no picture");
    for (const std::string& file : {temp.file("missing.bmp"), temp.file("text.bmp"), temp.path()}) {
        SCOPED_TRACE(file);
        Surface surface;
        EXPECT_FALSE(drawBitmapFile(file, surface.cr(), 0, 0));
        surface.expectPicture({}, 0, 0);
    }
}
