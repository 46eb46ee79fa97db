// The session key: its making, taking it out of an address, and the cookie
// that later requests must carry.
#include <gtest/gtest.h>

#include "pelam_sessionkey.h"

namespace {

// Two separate calls must give different keys, and each key is exactly 32 uppercase hexadecimal
// digits, 4 bits apiece, so 32 × 4 = 128 bits; a lowercase digit would fail the find_first_not_of
// check.
TEST(SessionKey, NewKeysAre128RandomBitsInHexadecimalDigits) {
    std::string a = Pelam_SessionKey::generate(), b = Pelam_SessionKey::generate();
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

// Only a query parameter named exactly _session counts. It is removed together with its own '&' or
// the '?' it alone needed, so the rest of the query stays well formed. When the name repeats,
// every copy is removed but the first value is returned.
TEST(SessionKey, ParameterIsTakenOutOfTheAddress) {
    struct Case {
        const char* address;
        bool found;
        const char* stripped;
        const char* value;
    };
    const Case cases[] = {
        {"/htm?_page=start&_session=K1", true, "/htm?_page=start", "K1"},
        {"/htm?_session=K1&_page=start", true, "/htm?_page=start", "K1"},
        {"/htm?_session=K1", true, "/htm", "K1"},
        {"/htm?a=1&_session=K1&b=2", true, "/htm?a=1&b=2", "K1"},
        {"/htm?_session=K1&_session=K2", true, "/htm", "K1"},
        {"/htm?_session", true, "/htm", ""},
        {"/htm?_sessions=K1", false, "/htm?_sessions=K1", ""},
        {"/htm?x_session=K1", false, "/htm?x_session=K1", ""},
        {"/htm", false, "/htm", ""},
        {"/htm?", false, "/htm?", ""},
    };
    // takeParameter fills the stripped address even when nothing is found; it is then the address
    // as given, even a bare trailing '?'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string stripped, value;
        EXPECT_EQ(Pelam_SessionKey::takeParameter(c.address, stripped, value), c.found);
        EXPECT_EQ(stripped, c.stripped);
        EXPECT_EQ(value, c.value);
    }
}

// The header name Cookie matches in any case, cookies are split on ';' with spaces trimmed, and
// the value must equal the key exactly, case and length both. "K12", "K1234" and "k123" all fail
// against "K123".
TEST(SessionKey, CookieMustNameTheSessionWithTheWholeKey) {
    struct Case {
        const char* headers;
        bool found;
    };
    const Case cases[] = {
        {"Cookie: pelam_session=K123\r\n", true},
        {"cookie:a=b;pelam_session=K123 ; c=d\r\n", true},
        {"Cookie: pelam_session=K12\r\n", false},
        {"Cookie: pelam_session=K1234\r\n", false},
        {"Cookie: pelam_session=k123\r\n", false},
        {"Cookie: xpelam_session=K123\r\n", false},
        {"Cookie: pelam_session\r\n", false},
        {"X-Cookie: pelam_session=K123\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        // The request line and Host come first and the blank line closes the header block, so the
        // empty case is a whole request with no Cookie header at all.
        std::string request = std::string("GET /htm HTTP/1.1\r\nHost: 127.0.0.1:9\r\n") + c.headers + "\r\n";
        EXPECT_EQ(Pelam_SessionKey::hasCookie(request, "K123"), c.found);
    }
}

// addTo joins the key with '&' when the address already has a query and with '?' when it has none.
TEST(SessionKey, AddressGetsTheKeyInItsQuery) {
    Pelam_SessionKey key("K123");
    EXPECT_EQ(key.addTo("http://127.0.0.1:9/htm?_page=start"), "http://127.0.0.1:9/htm?_page=start&_session=K123");
    EXPECT_EQ(key.addTo("http://127.0.0.1:9/htm"), "http://127.0.0.1:9/htm?_session=K123");
}

}  // namespace
