// SHA-256 against the published test vectors, fed whole and in pieces that
// cross the 64-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "r_sha256.h"

namespace {
// Feeds the text to add in slices of at most piece bytes, the last one shorter when the size is no
// multiple of piece; an empty text adds nothing, so its digest comes from finish alone.
std::string digestOf(const std::string& text, size_t piece) {
    R_Sha256 sha;
    for (size_t at = 0; at < text.size(); at += piece) sha.add(text.substr(at, piece));
    return R_Sha256::hex(sha.finish());
}
}  // namespace

TEST(Sha256, GivesThePublishedDigestsWhateverThePieces) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Sizes 63, 64 and 65 end a slice just before, on and just after a block edge; 1 and 7
        // split every block, and 100000 passes each short text in one add and the million bytes in
        // ten.
        for (size_t piece : {size_t(1), size_t(7), size_t(63), size_t(64), size_t(65), size_t(100000)}) {
            SCOPED_TRACE(std::to_string(c.text.size()) + " bytes in pieces of " + std::to_string(piece));
            EXPECT_EQ(digestOf(c.text, piece), c.digest);
        }
    }
}

TEST(Sha256, StartsAfreshAfterFinishAndCutsTheHexText) {
    R_Sha256 sha;
    sha.add("something else");
    // The result is dropped; the digest checked below must equal that of abc alone, so finish has
    // to clear everything added before it.
    sha.finish();
    sha.add("abc");
    R_Sha256::Digest d = sha.finish();
    // hex(d, 16) gives 32 hex digits, the first half of the full 64-digit text, so its count is in
    // digest bytes.
    EXPECT_EQ(R_Sha256::hex(d, 16), "ba7816bf8f01cfea414140de5dae2223");
}

// Texts added with their lengths do not run together: ("ab", "c") and
// ("a", "bc") differ.
TEST(Sha256, TextsWithTheirLengthsKeepTheirBoundaries) {
    R_Sha256 a, b;
    a.addText("ab");
    a.addText("c");
    b.addText("a");
    b.addText("bc");
    EXPECT_NE(a.finish(), b.finish());
}
