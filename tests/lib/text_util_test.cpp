// Byte-level text helpers: trimming with each kind of blank (bytes above 127
// are letters of the code page, never blanks) and the growing buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "r_growingbuffer.h"
#include "r_textutil.h"

namespace {
// Counts only the space as blank, so a tab at either end survives trimming.
bool isBlank(char c) { return c == ' '; }
}  // namespace

TEST(TextUtil, TrimmedRemovesOnlyBlanksAtTheEnds) {
    // The 0x89 and 0x8D bytes share their low seven bits with tab and carriage return, so a check
    // that ignored the top bit would wrongly trim them; 0x01 and 0x1F are trimmed by isNormSpace,
    // but the zero byte is not.
    const struct {
        const char* id;
        bool (*isBlank)(char);
        std::string in;
        std::string out;
    } cases[] = {
        {"empty", r_text::isNormSpace, "", ""},
        {"only blanks", r_text::isNormSpace, " \t\r\n", ""},
        {"both ends", r_text::isNormSpace, "\x01 a b\x20\x1f", "a b"},
        {"zero byte is no space", r_text::isNormSpace, std::string("\0a\0", 3), std::string("\0a\0", 3)},
        {"nbsp and letters above 127", r_text::isNormSpace, "\xa0\xe8 \x9a\xa0", "\xa0\xe8 \x9a\xa0"},
        {"byte 0xff at the end", r_text::isNormSpace, " \xff", "\xff"},
        {"bytes with blank's low bits", r_text::isNormSpace, "\x89\xa0x\x8d", "\x89\xa0x\x8d"},
        {"tab stays for blank only", isBlank, " \ta\t ", "\ta\t"},
        {"blank or tab", r_text::isBlankOrTab, " \ta\t\r", "a\t\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // trimmed removes bytes for which the predicate holds from both ends only; blanks inside,
        // like the space in a b, stay.
        EXPECT_EQ(r_text::trimmed(c.in, c.isBlank), c.out);
    }
}

// fillGrowing starts at 4 and doubles up to 32, calling the writer with each size; needs 33 gives
// 4, 8, 16, 32 and then false because 64 would pass the limit, while Refused at 8 stops at once.
TEST(GrowingBuffer, DoublesUntilTheWriterFitsOrRefuses) {
    using r_buffer::Fill;
    const struct {
        const char* id;
        size_t needs;     // the size the writer needs
        size_t refuseAt;  // the size at which it refuses (0: never)
        bool done;
        std::vector<size_t> sizes;
    } cases[] = {
        {"fits at once", 3, 0, true, {4}},
        {"fits exactly at the limit", 32, 0, true, {4, 8, 16, 32}},
        {"too long for the limit", 33, 0, false, {4, 8, 16, 32}},
        {"refused", 100, 8, false, {4, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<size_t> sizes;
        std::string buffer;
        bool done = r_buffer::fillGrowing(buffer, 4, 32, [&](std::string& b) {
            sizes.push_back(b.size());
            // Every size offered must be zero-filled.
            EXPECT_EQ(b, std::string(b.size(), '\0'));
            if (b.size() == c.refuseAt) return Fill::Refused;
            if (b.size() < c.needs) return Fill::TooSmall;
            b[0] = 'x';
            return Fill::Done;
        });
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(sizes, c.sizes);
        // The buffer's content is checked only on success.
        if (done) {
            EXPECT_EQ(buffer[0], 'x');
        }
    }
}
