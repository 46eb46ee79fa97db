// Independent decoders read what the BMP and PCX writers produce: netpbm
// (bmptopnm, pcxtoppm) and ImageMagick (identify, convert) decode a picture
// with lines, a circle and text, and chosen pixels have the expected colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_bitmapsavebmp.h"
#include "r_a_bitmapsavepcx.h"
#include "r_testtemp.h"
#include "picture_ppm.h"

namespace {
constexpr int kWidth = 67;  // odd, and not a multiple of 32: rows carry padding
constexpr int kHeight = 41;

// Runs a shell command line; its exit status.
int run(const std::string& command) { return std::system(command.c_str()); }

class PictureDecoders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"bmptopnm", "pcxtoppm", "identify", "convert"})
            ASSERT_EQ(run(std::string("command -v ") + tool + " >/dev/null"), 0)
                << tool << " is missing: run scripts/setup-deps.sh";
        canvas_.fillRect(0, 0, kWidth - 1, kHeight - 1, 0);
        canvas_.line(2, 5, 40, 5, 2, 0xFFFF, 1);         // red, solid
        canvas_.line(0, 36, 30, 36, 5, 0x7777, 1);       // green, dashed
        canvas_.line(60, 2, 60, 12, 1, 0xFFFF, 2);       // black, pen 2
        canvas_.circle(50, 24, 10, 3);                   // blue
        canvas_.text(4, 20, 1, face_, 0, "A\xE8");       // black "A" and c-caron
    }

    template <class Saver>
    void writePicture(Saver& saver, const std::string& path) {
        const char* colours[] = {"white", "black", "red", "blue", "yellow", "green"};
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(saver.setColorByCode(i, colours[i]));
        ASSERT_TRUE(canvas_.save(path, saver));
    }

    Ppm decode(const std::string& command, const std::string& ppmPath) {
        EXPECT_EQ(run(command + " 2>" + dir_.file("stderr.txt")), 0) << command << ": " << readWholeFile(dir_.file("stderr.txt"));
        Ppm ppm;
        EXPECT_TRUE(parsePpm(readWholeFile(ppmPath), ppm)) << command;
        return ppm;
    }

    void expectPicture(const Ppm& ppm) {
        ASSERT_EQ(ppm.width, kWidth);
        ASSERT_EQ(ppm.height, kHeight);
        EXPECT_EQ(ppm.at(2, 5), kRed);     // a line's first pixel
        EXPECT_EQ(ppm.at(39, 5), kRed);
        EXPECT_EQ(ppm.at(40, 5), kWhite);  // its end point is not set
        EXPECT_EQ(ppm.at(1, 5), kWhite);
        EXPECT_EQ(ppm.at(0, 36), kGreen);
        EXPECT_EQ(ppm.at(2, 36), kWhite);  // a gap of the dash pattern
        EXPECT_EQ(ppm.at(61, 12), kBlack);  // pen 2 reaches one pixel right and below
        EXPECT_EQ(ppm.at(60, 13), kWhite);
        EXPECT_EQ(ppm.at(60, 24), kBlue);  // the circle's first chord starts here
        EXPECT_EQ(ppm.at(50, 24), kWhite);
        // The text's line: its blank top row, and the glyph of "A" in black on
        // the white background.
        for (int x = 4; x < 4 + face_.width("A\xE8"); ++x) EXPECT_EQ(ppm.at(x, 20), kWhite) << x;
        const R_A_BitmapFont::Glyph& a = face_.glyph('A');
        ASSERT_GT(a.width * a.height, 0);
        for (int row = 0; row < a.height; ++row)
            for (int col = 0; col < a.width; ++col)
                EXPECT_EQ(ppm.at(4 + a.left + col, 20 + a.top + row), face_.isSet(a, col, row) ? kBlack : kWhite)
                    << col << "," << row;
    }

    std::string identify(const std::string& path) {
        std::string out = dir_.file("identify.txt");
        EXPECT_EQ(run("identify " + path + " >" + out + " 2>&1"), 0) << readWholeFile(out);
        return readWholeFile(out);
    }

    R_TestTempDir dir_;
    const R_A_BitmapFont& face_ = R_A_BitmapFont::face(R_A_BitmapFont::kRegular);
    R_A_BitmapCanvas canvas_{kWidth, kHeight};
};
}  // namespace

TEST_F(PictureDecoders, BmpIsReadByNetpbmAndImageMagick) {
    R_A_BitmapSaveBMP bmp;
    std::string path = dir_.file("picture.bmp");
    writePicture(bmp, path);
    EXPECT_NE(identify(path).find("BMP3 67x41"), std::string::npos) << identify(path);
    expectPicture(decode("bmptopnm " + path + " >" + dir_.file("a.ppm"), dir_.file("a.ppm")));
    expectPicture(decode("convert " + path + " -depth 8 ppm:" + dir_.file("b.ppm"), dir_.file("b.ppm")));
}

TEST_F(PictureDecoders, PcxIsReadByNetpbmAndImageMagick) {
    R_A_BitmapSavePCX pcx;
    std::string path = dir_.file("picture.pcx");
    writePicture(pcx, path);
    EXPECT_NE(identify(path).find("PCX 67x41"), std::string::npos) << identify(path);
    expectPicture(decode("pcxtoppm " + path + " >" + dir_.file("a.ppm"), dir_.file("a.ppm")));
    expectPicture(decode("convert " + path + " -depth 8 ppm:" + dir_.file("b.ppm"), dir_.file("b.ppm")));
}
