// The metafile writer and the vector canvas: headers, sizes, the text
// alignment records, failures, and libwmf reading the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "r_a_setup.h"
#include "r_a_vectorcanvas.h"
#include "r_a_wmfcreator.h"
#include "r_bufferoutputstream.h"
#include "r_testfaultyfilesystem.h"
#include "r_testhex.h"
#include "r_testtemp.h"

namespace {
unsigned word(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8;
}
// Joins two words, low word first, into a 32-bit value; at kMetaHeader + 6 it gives the file size
// in words, at kMetaHeader + 12 the largest record in words.
unsigned dword(const std::string& bytes, size_t at) { return word(bytes, at) | word(bytes, at + 2) << 16; }

constexpr size_t kMetaHeader = 22;  // the metafile header follows the placeable header
// 40 is the 22 bytes of the placeable header plus the nine-word (18-byte) metafile header.
constexpr size_t kRecords = 40;     // the records follow both headers

// The file of a picture with the given text alignments.
std::string picture(int width, int height, std::initializer_list<std::pair<int, int>> aligns) {
    R_BufferOutputStream out;
    {
        // The canvas lives in its own scope so that it has ended, and the file is complete, before
        // out.data() is read; until then the stream holds nothing.
        R_A_VectorCanvas canvas(out, width, height);
        for (auto [v, h] : aligns) canvas.setTextAlign(v, h);
    }
    return out.data();
}

class FixedSetup : public R_A_Setup {
public:
    explicit FixedSetup(int fontHeight) : fontHeight_(fontHeight) {}
    // Only code 23 is answered, and only with a non-negative height; every other code and every
    // string gets the caller's default, so FixedSetup(-1) leaves the canvas at its own font
    // height.
    int getInt(int code, int def) const override { return code == 23 && fontHeight_ >= 0 ? fontHeight_ : def; }
    const char* getString(int, const char* def) const override { return def; }

private:
    int fontHeight_;
};
}  // namespace

TEST(Metafile, PictureWithoutTextIsTheHeadersThreeRecordsAndTheEnd) {
    std::string file = picture(512, 300, {});
    // XOR of the placeable header's ten words: the two halves of the key, the handle, the box 0,
    // 0, 512, 300, the 300 units per inch and the two reserved words.
    unsigned checksum = 0xCDD7 ^ 0x9AC6 ^ 0 ^ 0 ^ 0 ^ 512 ^ 300 ^ 300 ^ 0 ^ 0;
    // 22 header bytes, 18 metafile header bytes, then records of 8, 10, 10 and 6 bytes: 74 bytes,
    // of which the last 52 are the 26 words the metafile header states.
    std::string expected =
        "D7 CD C6 9A 00 00 00 00 00 00 00 02 2C 01 2C 01 00 00 00 00 " +  // key, handle, box, 300 per inch
        hex(std::string{static_cast<char>(checksum & 0xFF), static_cast<char>(checksum >> 8)}) +
        " 01 00 09 00 00 03 1A 00 00 00 00 00 08 00 00 00 00 00 "  // 26 words, largest record 8
        "04 00 00 00 03 01 01 00 "                                 // SETMAPMODE text
        "05 00 00 00 0B 02 00 00 00 00 "                           // SETWINDOWORG 0, 0
        "05 00 00 00 0C 02 2C 01 00 02 "                           // SETWINDOWEXT 300, 512
        "03 00 00 00 00 00";                                       // end of file
    EXPECT_EQ(hex(file), expected);
    // Everything after the placeable header is counted by the size field: 74 - 22 = 52 = 2 * 26.
    EXPECT_EQ(file.size() - kMetaHeader, 2 * dword(file, kMetaHeader + 6));
}

TEST(Metafile, SizesCountEveryRecordBeforeTheEnd) {
    R_BufferOutputStream out;
    R_A_WMFCreator creator(out, 10, 10);
    // The nine header words plus the three set-up records of 4, 5 and 5 words; the end record is
    // not counted yet.
    EXPECT_EQ(creator.fileSizeWords(), 23u);
    EXPECT_EQ(creator.largestRecordWords(), 8u);
    // A record is three words of size and function plus its parameters: 3 + 2 = 5, so 23 becomes
    // 28.
    creator.writeRecord(0x0201, 1, 2);
    EXPECT_EQ(creator.fileSizeWords(), 28u);
    EXPECT_EQ(out.getLength(), 0u);  // the file is written when it is complete
    ASSERT_TRUE(creator.close());
    // Closing adds the three-word end record: 28 + 3 = 31.
    EXPECT_EQ(dword(out.data(), kMetaHeader + 6), 31u);
    EXPECT_TRUE(creator.close());
    EXPECT_EQ(dword(out.data(), kMetaHeader + 6), 31u) << "a second close writes nothing more";
    EXPECT_EQ(out.getLength(), kMetaHeader + 2 * 31);
}

TEST(Metafile, EachTextAlignmentAddsAFourWordRecord) {
    const struct {
        int vertical, horizontal, flags;
    } cases[] = {
        {0, 0, 0},   {0, 1, 2},   {0, 2, 6},   {1, 0, 8},  {1, 1, 10}, {1, 2, 14},
        {2, 0, 24},  {2, 1, 26},  {2, 2, 30},  {3, 1, 2},  {-1, 2, 6}, {1, 3, 8},
        {2, -5, 24}, {9, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + "," + std::to_string(c.horizontal));
        std::string file = picture(100, 50, {{c.vertical, c.horizontal}});
        // 23 words, the four-word alignment record and the three-word end record: 30.
        EXPECT_EQ(dword(file, kMetaHeader + 6), 23u + 4 + 3);
        EXPECT_EQ(dword(file, kMetaHeader + 12), 8u);
        // The alignment record follows the set-up records, 8 + 10 + 10 = 28 bytes after both
        // headers.
        std::string record = file.substr(kRecords + 28, 8);
        EXPECT_EQ(hex(record.substr(0, 6)), "04 00 00 00 2E 01");
        // Horizontal 1 gives 2 and 2 gives 6; vertical 1 gives 8 and 2 gives 24; the two are ORed,
        // e.g. {1, 2} is 8 | 6 = 14, and any other value, such as 3, -5 or 9, adds nothing.
        EXPECT_EQ(word(record, 6), static_cast<unsigned>(c.flags));
    }
    // Three alignments: 23 + 3 * 4 + 3 = 38 words.
    EXPECT_EQ(dword(picture(100, 50, {{0, 0}, {1, 1}, {2, 2}}), kMetaHeader + 6), 23u + 3 * 4 + 3);
}

TEST(Metafile, DrawingOperationsOtherThanAlignmentWriteNothing) {
    R_BufferOutputStream out;
    {
        R_A_VectorCanvas canvas(out, 512, 300);
        canvas.setFont(FixedSetup(-1));
        canvas.selectFillStyle(1);
        canvas.selectFrameStyle(1);
        canvas.selectLineStyle(2);
        canvas.selectRefLineStyle(1);
        canvas.selectDataStyle(1, 1);
        canvas.selectErrorBarStyle(1);
        canvas.selectMarkerStyle(0, 1);
        canvas.selectFont(3);
        canvas.drawText(10, 10, "text");
        canvas.rectangle(0, 0, 5, 5);
        canvas.line(0, 0, 5, 5);
        canvas.polygon(0, 0, 0, 5, 5, 5, 5, 0);
        canvas.circle(3, 3, 2);
        canvas.setClip(0, 0, 100, 100);
        canvas.setColorByCode(1, "red");
        EXPECT_EQ(canvas.textHeight(0), 0);
        EXPECT_EQ(canvas.textWidth(0, "abc"), 0);
        EXPECT_EQ(canvas.fontHeight(), 16);
    }
    // The bytes match a picture with no calls at all, so none of the calls above wrote a record.
    EXPECT_EQ(out.data(), picture(512, 300, {}));
}

TEST(Metafile, FontHeightComesFromTheSettings) {
    R_BufferOutputStream out;
    R_A_VectorCanvas canvas(out, 10, 10);
    canvas.setFont(FixedSetup(20));
    EXPECT_EQ(canvas.fontHeight(), 20);
}

TEST(Metafile, FileThatCannotBeWrittenIsReportedAndHarmless) {
    R_TestTempDir dir;
    r_test::FaultyFileSystem files;
    files.failWritesAfter(20, "full.wmf");  // a full disk
    // A path in a directory that does not exist, a file whose writes fail after 20, and an empty
    // path.
    for (const std::string& path : {dir.file("missing/picture.wmf"), dir.file("full.wmf"), std::string()}) {
        SCOPED_TRACE(path);
        R_A_VectorCanvas canvas(path, 100, 100);
        canvas.setTextAlign(1, 1);
        // Each failure is reported again by a second close, even after more records were added.
        EXPECT_FALSE(canvas.close());
        EXPECT_FALSE(canvas.isOk());
        canvas.setTextAlign(2, 2);
        EXPECT_FALSE(canvas.close());
    }
    // No destination leaves a file behind, not even a partial full.wmf.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    std::string partial(50, '\0');
    R_BufferOutputStream cut(partial.data(), partial.size());
    // A text-free 10 x 10 picture is 74 bytes, more than the 50 the buffer holds, so close reports
    // the failure.
    EXPECT_FALSE(R_A_WMFCreator(cut, 10, 10).close());
}

// libwmf's PNG converter plays every record and sizes the picture from the
// placeable header (300 units per inch drawn at 72 dots per inch). Its SVG
// converter cannot be used: it refuses any picture without drawn shapes, and
// the vector canvas draws none. Without the end record libwmf bails out.
TEST(Metafile, FileIsWrittenWhenTheCanvasEndsAndLibwmfReadsIt) {
    ASSERT_EQ(std::system("command -v wmf2gd >/dev/null"), 0) << "wmf2gd is missing: run scripts/setup-deps.sh";
    R_TestTempDir dir;
    std::string path = dir.file("picture.wmf");
    {
        R_A_VectorCanvas canvas(path, 512, 300);
        canvas.setTextAlign(2, 2);
        canvas.setTextAlign(1, 0);
        EXPECT_TRUE(canvas.isOk());
    }
    std::string file = readWholeFile(path);
    // The file on disk is exactly as long as its header says.
    ASSERT_EQ(file.size(), kMetaHeader + 2 * dword(file, kMetaHeader + 6));
    std::string log = dir.file("wmf2gd.txt");
    // Output and errors go to a log, so a failure or an ERROR line can be shown in the message.
    std::string command = "wmf2gd -o " + dir.file("picture.png") + " " + path + " >" + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readWholeFile(log);
    EXPECT_EQ(readWholeFile(log).find("ERROR"), std::string::npos) << readWholeFile(log);
    std::string png = readWholeFile(dir.file("picture.png"));
    ASSERT_GE(png.size(), 24u);
    // The IHDR chunk: width and height, 32-bit big-endian, at bytes 16 and 20.
    unsigned width = static_cast<unsigned char>(png[18]) << 8 | static_cast<unsigned char>(png[19]);
    // Only the low two bytes of each 32-bit field are read, enough for sizes below 65536.
    unsigned height = static_cast<unsigned char>(png[22]) << 8 | static_cast<unsigned char>(png[23]);
    // 512 * 72 / 300 is 122 in integer division; the height is 300 * 72 / 300 = 72.
    EXPECT_EQ(width, 512u * 72 / 300);
    EXPECT_EQ(height, 300u * 72 / 300);

    // The last six bytes are the three-word end record.
    writeWholeFile(path, file.substr(0, file.size() - 6));  // the same file without its end record
    EXPECT_NE(std::system(command.c_str()), 0) << readWholeFile(log);
}
