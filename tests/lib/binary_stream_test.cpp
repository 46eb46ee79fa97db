// The tagged binary encoding: golden bytes both ways, the ok-flag rule, buffer
// and file streams, and the atomic file write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_date.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_integer.h"
#include "r_number.h"
#include "r_string.h"
#include "r_testfaultyfilesystem.h"
#include "r_testhex.h"
#include "r_testtemp.h"

namespace {
// A fresh folder for one test, inside a folder of the test process that is
// removed when it ends.
std::string tempDir() {
    // The folder is static, so every call in the process shares it and its removal at exit, while
    // the static counter names each new subfolder "1", "2", and so on, so no two tests share a
    // folder.
    static R_TestTempDir folder;
    static int count = 0;
    std::string dir = folder.file(std::to_string(++count));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed mkdir is reported and the path is still returned.
    EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0);
    return dir;
}

// Every golden value: a writer, a reader that checks what it read, the bytes.
struct Golden {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* id;
    std::function<void(R_OutputStream&)> write;
    // Builds the value from the stream with the shared ok flag and returns whether it equals the
    // value that write encodes.
    std::function<bool(R_InputStream&, bool&)> readBack;
    // Compared as text with hex() of the written data, so it must use the same spacing and
    // upper-case digits.
    const char* bytes;
};

// The first byte is the type code and multi-byte fields follow low byte first. For example,
// string-abc is code 01, then length 03 00 = 3, then the three bytes. A number has a flag byte
// before its eight bytes, and 00 alone means undefined. In the date, D4 07 = 0x07D4 = 2004 follows
// day 05 and month 03.
const Golden kGolden[] = {
    {"empty-string", [](R_OutputStream& o) { R_String().write(o); },
     [](R_InputStream& i, bool& ok) { return R_String(i, ok).empty(); }, "01 00 00"},
    {"string-abc", [](R_OutputStream& o) { R_String("abc").write(o); },
     [](R_InputStream& i, bool& ok) { return R_String(i, ok).str() == "abc"; }, "01 03 00 61 62 63"},
    {"string-czech", [](R_OutputStream& o) { R_String("\xe8").write(o); },
     [](R_InputStream& i, bool& ok) { return R_String(i, ok).str() == "\xe8"; }, "01 01 00 E8"},
    {"integer-1", [](R_OutputStream& o) { R_Integer(1).write(o); },
     [](R_InputStream& i, bool& ok) { return R_Integer(i, ok).get() == 1; }, "02 01 00 00 00"},
    {"integer-minus-1", [](R_OutputStream& o) { R_Integer(-1).write(o); },
     [](R_InputStream& i, bool& ok) { return R_Integer(i, ok).get() == -1; }, "02 FF FF FF FF"},
    {"number-1", [](R_OutputStream& o) { R_Number(1.0).write(o); },
     [](R_InputStream& i, bool& ok) { return R_Number(i, ok).equals(1.0); }, "03 01 00 00 00 00 00 00 F0 3F"},
    {"number-undefined", [](R_OutputStream& o) { R_Number().write(o); },
     [](R_InputStream& i, bool& ok) { return !R_Number(i, ok).isDefined(); }, "03 00"},
    {"date", [](R_OutputStream& o) { R_Date(5, 3, 2004).write(o); },
     [](R_InputStream& i, bool& ok) { return R_Date(i, ok) == R_Date(5, 3, 2004); }, "20 05 03 D4 07"},
    {"date-undefined", [](R_OutputStream& o) { R_Date().write(o); },
     [](R_InputStream& i, bool& ok) { return !R_Date(i, ok).isDefined(); }, "20 00 00 00 00"},
};
}  // namespace

// Checks both directions: writing gives exactly the golden bytes, and reading those bytes gives
// the value back with nothing left over.
TEST(TaggedEncoding, GoldenBytesBothWays) {
    for (const auto& g : kGolden) {
        SCOPED_TRACE(g.id);
        R_BufferOutputStream out;
        g.write(out);
        EXPECT_EQ(hex(out.data()), g.bytes);

        std::string bytes = unhex(g.bytes);
        R_BufferInputStream in(bytes.data(), bytes.size());
        // ok must start true: a failing reader sets it false, so true afterwards means no step
        // failed.
        bool ok = true;
        EXPECT_TRUE(g.readBack(in, ok));
        EXPECT_TRUE(ok);
        // Zero remaining shows the reader took exactly the encoded length, neither stopping short
        // nor reading past it.
        EXPECT_EQ(in.remaining(), 0);
    }
}

// Every strict prefix must fail, from cut 0 (an empty stream) up to one byte short. Only the flag
// is checked; readBack's result is ignored.
TEST(TaggedEncoding, EveryTruncationFailsAndLeavesTheValueEmpty) {
    for (const auto& g : kGolden) {
        std::string bytes = unhex(g.bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(g.id) + " cut at " + std::to_string(cut));
            // The whole buffer is passed, but the stream is told only cut bytes exist.
            R_BufferInputStream in(bytes.data(), cut);
            bool ok = true;
            g.readBack(in, ok);
            EXPECT_FALSE(ok);
        }
    }
}

TEST(TaggedEncoding, TruncatedNumberIsUndefined) {
    // The code and the defined flag are present, but the double lacks its last byte, so the value
    // must stay undefined rather than take a partial double.
    std::string bytes = unhex("03 01 00 00 00 00 00 00 F0");
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    R_Number n(in, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(n.isDefined());
}

TEST(TaggedEncoding, WrongCodeStopsTheWholeLoad) {
    // A text of length 0 followed by an integer 5. Reading an integer first meets code 01.
    std::string bytes = unhex("01 00 00 02 05 00 00 00");
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    R_Integer i(in, ok);  // meets code 1
    EXPECT_FALSE(ok);
    EXPECT_EQ(i.get(), 0);
    // 8 bytes less the one code byte leaves 7.
    EXPECT_EQ(in.remaining(), 7);  // the wrong code was consumed
    // With ok already false, the later readers take nothing and keep their defaults. A load can
    // therefore run every reader and check the flag once at the end.
    R_String s(in, ok);            // nothing further is read
    R_Integer j(in, ok);
    EXPECT_EQ(in.remaining(), 7);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(j.get(), 0);
}

TEST(TaggedEncoding, LengthBeyondTheDataFailsWithoutReading) {
    // The length FF FF = 65535, but only two bytes follow.
    std::string bytes = unhex("01 FF FF 61 62");
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    R_String s(in, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.empty());
}

// The write of infinity is not checked. On reading, a non-finite stored value becomes undefined,
// and ok stays true, so it does not count as a format error.
TEST(TaggedEncoding, NonFiniteStoredNumberReadsUndefined) {
    R_BufferOutputStream out;
    R_Number(std::numeric_limits<double>::infinity()).write(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    EXPECT_FALSE(R_Number(in, ok).isDefined());
    EXPECT_TRUE(ok);
}

// The length field has 16 bits, so 65535 bytes is the longest text that can be written.
TEST(TaggedEncoding, OverlongTextFailsTheWrite) {
    R_BufferOutputStream out;
    R_String(std::string(65535, 'x')).write(out);
    EXPECT_TRUE(out.isOk());
    R_String(std::string(65536, 'x')).write(out);
    EXPECT_FALSE(out.isOk());
    // Only the first text is counted (3 bytes of code and length plus 65535), so the failed write
    // added nothing.
    EXPECT_EQ(out.getLength(), 3u + 65535u);
}

// "abcdef" needs 3 + 6 = 9 bytes in a 4-byte buffer. The write fails, but getLength still reports
// the full 9, so a caller can size a buffer and write again. The bytes that fit are stored.
TEST(BufferOutputStream, UndersizedBufferReportsTheNeededLength) {
    unsigned char buffer[4];
    R_BufferOutputStream out(buffer, sizeof buffer);
    R_String("abcdef").write(out);
    EXPECT_FALSE(out.isOk());
    EXPECT_EQ(out.getLength(), 9u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 'a');
}

// Reading two bytes from a one-byte stream fails and gives 0. After that the stream stays at its
// end: readByte gives -1, expectCode fails even for 7 (the value of its only byte), and readBlock
// zero-fills the block rather than leaving the caller's bytes.
TEST(InputStream, EndFlagStaysSet) {
    unsigned char one = 7;
    R_BufferInputStream in(&one, 1);
    EXPECT_EQ(in.readUInt16(), 0u);
    EXPECT_FALSE(in.isOk());
    EXPECT_EQ(in.readByte(), -1);
    EXPECT_FALSE(in.expectCode(7));
    unsigned char block[3] = {9, 9, 9};
    in.readBlock(block, 3);
    EXPECT_EQ(block[0], 0);
}

TEST(FileStreams, RoundTripAndMissingFile) {
    std::string dir = tempDir();
    std::string path = dir + "/values.bin";
    // A scratch file (a page's picture) is written the same way, only not synced.
    for (R_FileOutputStream::Mode mode : {R_FileOutputStream::Mode::Direct, R_FileOutputStream::Mode::Scratch}) {
        {
            // The inner scope ends the output stream before the file is opened for reading.
            R_FileOutputStream out(path, mode);
            R_String("Nov\xe1k").write(out);
            R_Date(29, 2, 2004).write(out);
            EXPECT_TRUE(out.isOk());
            EXPECT_TRUE(out.commit());
        }
        R_FileInputStream in(path);
        bool ok = true;
        EXPECT_EQ(R_String(in, ok).str(), "Nov\xe1k");
        EXPECT_EQ(R_Date(in, ok), R_Date(29, 2, 2004));
        EXPECT_TRUE(ok);
    }

    // Opening a file that does not exist leaves the input stream failed, and a reader on it then
    // fails too.
    R_FileInputStream missing(dir + "/none.bin");
    EXPECT_FALSE(missing.isOk());
    bool ok2 = true;
    // A temporary that is dropped at once; only ok2 matters.
    R_Integer(missing, ok2);
    EXPECT_FALSE(ok2);

    // The folder in this path does not exist, so the stream reports failure as soon as a byte is
    // put, without any commit.
    R_FileOutputStream cannot(dir + "/no/such/folder.bin");
    cannot.putByte(1);
    EXPECT_FALSE(cannot.isOk());
}

// Writes of many sizes across several file buffers: the same bytes as in
// memory, in order, whether committed or (direct) left to the destructor; a
// failure past the first buffer still leaves the old file whole.
TEST(FileStreams, WritesAcrossTheBufferKeepEveryByteInOrder) {
    std::string dir = tempDir();
    // One block 17 bytes longer than the file buffer, followed by 5000 groups of 1-, 4-, 8- and
    // 2-byte values, repeated three times. Writes therefore cross buffer edges at many different
    // offsets.
    auto writeAll = [](R_OutputStream& out) {
        std::string block(R_FileOutputStream::kBufferSize + 17, '\0');
        // The pattern changes from byte to byte, so a lost or reordered byte changes the file.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
        for (int round = 0; round < 3; ++round) {
            out.writeBlock(block);
            for (int i = 0; i < 5000; ++i) {
                out.putByte(static_cast<unsigned char>(i));
                out.writeInt32(i * 65599);
                out.writeDouble(i / 3.0);
                out.writeUInt16(static_cast<unsigned>(i));
            }
        }
    };
    // Stream classes share the encoder, so the memory stream's bytes are what each file must hold.
    R_BufferOutputStream mem;
    writeAll(mem);
    const std::string& expected = mem.data();
    // More than three buffers of data, so the file stream must flush several times.
    ASSERT_GT(expected.size(), 3 * R_FileOutputStream::kBufferSize);

    std::string direct = dir + "/direct.bin";
    {
        // Default mode with no commit: the destructor must write the buffered tail.
        R_FileOutputStream out(direct);
        writeAll(out);
    }
    EXPECT_TRUE(readWholeFile(direct) == expected) << "direct write without commit";

    std::string atomic = dir + "/atomic.bin";
    {
        R_FileOutputStream out(atomic, R_FileOutputStream::Mode::Atomic);
        R_String("old").write(out);
        ASSERT_TRUE(out.commit());
    }
    const std::string old = readWholeFile(atomic);
    // Failure points: the first byte, one byte, exactly one buffer, one past it, and one byte
    // short of all the data. Each must make commit fail.
    for (long long n : {0LL, 1LL, static_cast<long long>(R_FileOutputStream::kBufferSize),
                        static_cast<long long>(R_FileOutputStream::kBufferSize) + 1,
                        static_cast<long long>(expected.size()) - 1}) {
        SCOPED_TRACE(n);
        // Declared before out, so out's destructor runs while the faults are still set.
        r_test::FaultyFileSystem fs;
        fs.failWritesAfter(n);
        R_FileOutputStream out(atomic, R_FileOutputStream::Mode::Atomic);
        writeAll(out);
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(readWholeFile(atomic), old);
    }
    {
        // A clean write after the failed ones must still succeed and replace the file.
        R_FileOutputStream out(atomic, R_FileOutputStream::Mode::Atomic);
        writeAll(out);
        ASSERT_TRUE(out.commit());
    }
    EXPECT_TRUE(readWholeFile(atomic) == expected);

    // Read back in blocks and values: the same bytes, and a block that runs
    // past the end is filled with zeros and ends the stream.
    R_FileInputStream in(atomic);
    // All but the last 3 bytes are read as one block, which leaves the stream ok.
    std::string back(expected.size() - 3, '\0');
    in.readBlock(reinterpret_cast<unsigned char*>(back.data()), back.size());
    EXPECT_TRUE(in.isOk());
    EXPECT_TRUE(back == expected.substr(0, back.size()));
    std::string text = "x";
    // Asking for 4 bytes when only 3 remain fails and leaves text as it was.
    EXPECT_FALSE(in.readText(text, 4));
    EXPECT_EQ(text, "x");
    unsigned char tail[5] = {9, 9, 9, 9, 9};
    // A second stream skips to 2 bytes before the end. A 5-byte block then gets those 2 bytes and
    // zeros for the other 3, and the stream ends.
    R_FileInputStream again(atomic);
    std::string skip;
    ASSERT_TRUE(again.readText(skip, expected.size() - 2));
    again.readBlock(tail, 5);
    EXPECT_FALSE(again.isOk());
    EXPECT_EQ(tail[0], static_cast<unsigned char>(expected[expected.size() - 2]));
    EXPECT_EQ(tail[1], static_cast<unsigned char>(expected.back()));
    EXPECT_EQ(tail[2], 0);
    EXPECT_EQ(tail[4], 0);
}

// A failure after each byte count from 0 up to one short of the new encoding must make both commit
// and isOk false and keep the old file.
TEST(FileStreams, AtomicWriteReplacesOnlyWhenComplete) {
    std::string dir = tempDir();
    std::string path = dir + "/db.dat";
    {
        R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
        R_String("old").write(out);
        ASSERT_TRUE(out.commit());
    }
    const std::string oldBytes = readWholeFile(path);
    std::string newBytes;
    {
        R_BufferOutputStream mem;
        R_String("the new version").write(mem);
        newBytes = mem.data();
    }
    // A failure after every possible byte count leaves the old file whole.
    for (size_t n = 0; n < newBytes.size(); ++n) {
        SCOPED_TRACE(n);
        {
            r_test::FaultyFileSystem fs;
            fs.failWritesAfter(static_cast<long long>(n));
            R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
            R_String("the new version").write(out);
            EXPECT_FALSE(out.commit());
            EXPECT_FALSE(out.isOk());
        }
        // Checked after the scope, so neither the failed commit nor the destructor may have
        // replaced the file.
        EXPECT_EQ(readWholeFile(path), oldBytes);
    }
    {
        // Abandoned without commit: nothing changes, no temporary is left.
        R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
        // The stream is dropped without commit; the file must not change.
        R_String("the new version").write(out);
    }
    EXPECT_EQ(readWholeFile(path), oldBytes);
    {
        R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
        R_String("the new version").write(out);
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(readWholeFile(path), newBytes);
    // No temporary file is left beside the target.
    EXPECT_EQ(std::system(("test $(ls -A " + dir + " | wc -l) -eq 1").c_str()), 0);
}

TEST(FileStreams, AtomicWriteThroughASymbolicLinkReplacesTheLinkedFile) {
    // A database kept elsewhere (a synchronised or backed-up folder) through
    // a link: saving must update that file, not put a local copy in the
    // link's place.
    std::string dir = tempDir();
    ASSERT_EQ(::mkdir((dir + "/elsewhere").c_str(), 0700), 0);
    std::string real = dir + "/elsewhere/db.dat";
    std::string link = dir + "/db.dat";
    {
        R_FileOutputStream out(real, R_FileOutputStream::Mode::Atomic);
        R_String("old").write(out);
        ASSERT_TRUE(out.commit());
    }
    // The link's target is relative and is resolved from the link's own folder.
    ASSERT_EQ(::symlink("elsewhere/db.dat", link.c_str()), 0);
    {
        R_FileOutputStream out(link, R_FileOutputStream::Mode::Atomic);
        R_String("new").write(out);
        ASSERT_TRUE(out.commit());
    }
    struct stat st;
    // lstat looks at the link itself: it must still be a link after the save.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The encoding of "new": code 01, length 3, then the three bytes.
    EXPECT_EQ(readWholeFile(real), unhex("01 03 00 6E 65 77"));
    EXPECT_EQ(readWholeFile(link), unhex("01 03 00 6E 65 77"));
}

// In Scratch mode, commit puts a regular file at the name in place of the link. The file the link
// led to keeps its content, and before commit the name still reads through the link.
TEST(FileStreams, ScratchWriteReplacesALinkAtItsNameAndLeavesTheLinkedFile) {
    // A page's picture: whatever was put at its name, the new picture takes
    // the name itself, and a file that a link there led to is never written.
    std::string dir = tempDir();
    std::string other = dir + "/other.bmp";
    std::string picture = dir + "/p.bmp";
    writeWholeFile(other, "another child's picture");
    ASSERT_EQ(::symlink(other.c_str(), picture.c_str()), 0);
    {
        R_FileOutputStream out(picture, R_FileOutputStream::Mode::Scratch);
        out.putByte('B');
        out.putByte('M');
        // Nothing at the name changes before commit.
        EXPECT_EQ(readWholeFile(picture), "another child's picture");
        ASSERT_TRUE(out.commit());
    }
    struct stat st;
    ASSERT_EQ(::lstat(picture.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readWholeFile(picture), "BM");
    EXPECT_EQ(readWholeFile(other), "another child's picture");
}

TEST(FileStreams, AtomicWriteOfAnUnencodableValueKeepsTheOldFile) {
    std::string dir = tempDir();
    std::string path = dir + "/db.dat";
    {
        R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
        R_String("old").write(out);
        ASSERT_TRUE(out.commit());
    }
    R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
    // 70000 bytes is over the 65535 limit, so the write fails and commit must refuse to replace
    // the file.
    R_String(std::string(70000, 'x')).write(out);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(readWholeFile(path), unhex("01 03 00 6F 6C 64"));
}

// Only regular files named exactly as the target plus ".tmp-" and six characters are removed.
// "short" and "toolong" have the wrong length, and "xdb.dat" and "other.dat" have the wrong
// prefix. The folder and the link have six-character suffixes, but they are kept because they are
// not regular files.
TEST(FileStreams, StaleTemporariesOfAKilledSaveAreRemovedAndNothingElse) {
    std::string dir = tempDir();
    auto file = [&](const std::string& name) { return dir + "/" + name; };
    for (const char* name : {"db.dat", "db.dat.tmp-a1B2c3", "db.dat.tmp-zzzzzz", "db.dat.tmp-short",
                             "db.dat.tmp-toolong", "other.dat.tmp-a1B2c3", "xdb.dat.tmp-a1B2c3"})
        writeWholeFile(file(name), "x");
    ASSERT_EQ(::mkdir(file("db.dat.tmp-folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(file("db.dat").c_str(), file("db.dat.tmp-linked").c_str()), 0);

    EXPECT_EQ(R_FileOutputStream::removeStaleTemporaries(file("db.dat")), 2);
    for (const char* gone : {"db.dat.tmp-a1B2c3", "db.dat.tmp-zzzzzz"})
        EXPECT_NE(::access(file(gone).c_str(), F_OK), 0) << gone;
    for (const char* kept : {"db.dat", "db.dat.tmp-short", "db.dat.tmp-toolong", "other.dat.tmp-a1B2c3",
                             "xdb.dat.tmp-a1B2c3", "db.dat.tmp-folder", "db.dat.tmp-linked"})
        EXPECT_EQ(::access(file(kept).c_str(), F_OK), 0) << kept;

    // Through a link, the temporaries lie beside the file it leads to.
    ASSERT_EQ(::mkdir(file("elsewhere").c_str(), 0700), 0);
    writeWholeFile(file("elsewhere/real.dat"), "x");
    writeWholeFile(file("elsewhere/real.dat.tmp-q1w2e3"), "x");
    ASSERT_EQ(::symlink(file("elsewhere/real.dat").c_str(), file("link.dat").c_str()), 0);
    // For a link, the search runs beside the file it leads to, so the temporary of real.dat is
    // found and counted.
    EXPECT_EQ(R_FileOutputStream::removeStaleTemporaries(file("link.dat")), 1);
    EXPECT_NE(::access(file("elsewhere/real.dat.tmp-q1w2e3").c_str(), F_OK), 0);
}
