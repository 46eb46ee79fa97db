// Extraction of the path and query from the request text.
#include <gtest/gtest.h>

#include <string>

#include "pelam_requestline.h"

namespace {

// Table-driven tests that build a Pelam_RequestLine from raw request text and compare what getPath
// and getMethod report with the expected value. Each Case pairs a trace label with an input and
// its expected path. SCOPED_TRACE tags every failure with the label or the request, so one bad row
// is easy to spot.
struct Case {
    const char* id;
    std::string request;
    std::string path;
};

TEST(RequestLine, TakesPathFromGetAndPostAsTheTableSays) {
    // Per the table, a POST path gets "?" plus the body after the first empty line, which still
    // counts as empty with a stray \r in it. The body stops at a blank. A GET path ends at a
    // space, control or high byte. Only an upper-case method at the very start counts. The
    // explicit length of 13 keeps the embedded zero, which ends the text.
    const Case cases[] = {
        {"get", "GET /htm?_page=start&_random=7 HTTP/1.1\r\nHost: h\r\n\r\n", "/htm?_page=start&_random=7"},
        {"post", "POST /htm HTTP/1.1\r\nContent-Length: 22\r\n\r\n_cmd=save&_p_id=@3",
         "/htm?_cmd=save&_p_id=@3"},
        {"post-lf-only", "POST /p HTTP/1.0\nA: b\n\nx=1", "/p?x=1"},
        {"post-cr-between", "POST /p HTTP/1.0\r\n\r\r\nx=1", "/p?x=1"},
        {"post-no-empty-line", "POST /htm HTTP/1.1\r\nHost: h\r\n", "/htm?"},
        {"post-empty-body", "POST /htm HTTP/1.1\r\n\r\n", "/htm?"},
        {"post-body-after-blanks", "POST /p HTTP/1.1\r\n\r\n \t\r\nx=1&y=2", "/p?x=1&y=2"},
        {"post-body-ends-at-blank", "POST /p HTTP/1.1\r\n\r\nx=1 y=2", "/p?x=1"},
        {"get-high-byte",
         "GET /a\xE1"
         "b HTTP/1.1",
         "/a"},
        {"get-control",
         "GET /a\x01"
         "b",
         "/a"},
        {"get-at-end", "GET /end", "/end"},
        {"get-not-first", "xx GET /a HTTP/1.1", ""},
        {"post-with-get-later", "POST /p GET /g\r\n\r\nx", "/p?x"},
        {"get-empty-path", "GET  /a", ""},
        {"neither", "PUT /a HTTP/1.1\r\n\r\n", ""},
        {"lower-case", "get /a HTTP/1.1", ""},
        {"empty", "", ""},
        {"zero-ends-text", std::string("HEAD /\0GET /a", 13), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Pelam_RequestLine(c.request).getPath(), c.path);
    }
}

TEST(RequestLine, MethodOpensTheRequest) {
    using Method = Pelam_RequestLine::Method;
    // A lower-case or blank first character, or a method word with nothing after it, gives
    // Malformed, while any other upper-case word such as XGET gives Other.
    const std::pair<std::string, Method> cases[] = {
        {"GET /a HTTP/1.1", Method::Get},
        {"POST /a HTTP/1.1", Method::Post},
        {"PUT /a HTTP/1.1\r\nX: GET /b", Method::Other},
        {"OPTIONS * HTTP/1.1", Method::Other},
        {"XGET /a", Method::Other},
        {"xGET /a", Method::Malformed},
        {" GET /a", Method::Malformed},
        {"GET", Method::Malformed},
        {"PUT", Method::Malformed},
        {"", Method::Malformed},
    };
    for (const auto& [request, method] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Pelam_RequestLine(request).getMethod(), method);
    }
}

}  // namespace
