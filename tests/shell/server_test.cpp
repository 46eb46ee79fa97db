// The running server: a real listening socket on a free port, the accept
// loop on a thread, plain-socket clients, and a fake page handler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pelam_output.h"
#include "pelam_serverconnection.h"
#include "pelam_serverloop.h"
#include "pelam_serversocket.h"
#include "pelam_sessionkey.h"
#include "pelam_staticfiles.h"
#include "pelam_strings.h"
#include "r_testtemp.h"
#include "test_client.h"

namespace fs = std::filesystem;

namespace {

// The parameters of a request written back as page?name=value&...: the
// known types in their order, then the further pairs in theirs.
std::string digest(const R_A_Parameters& p) {
    // The text is the page, "?", then the pairs. For a GET of "/htm?_page=start&_random=7" this
    // gives back exactly that text, so the tests can compare the digest with the request's
    // address.
    std::string text = p.getPage() + "?";
    std::string pairs;
    // The known types go in their enumeration order, not in the order received. That is why a POST
    // body "_cmd=save&_p_id=@3" digests as "_p_id=@3&_cmd=save".
    for (int type = 0; type < R_A_Parameters::_parTypeCount; ++type)
        if (p.isDefined(type))
            pairs += std::string(R_A_CGIParameters::getTypeName(type)) + "=" + p.get(type) + "&";
    // Pairs that are not of a known type follow in the order getName and getValue index them.
    for (int i = 0; i < p.getCount(); ++i) pairs += p.getName(i) + "=" + p.getValue(i) + "&";
    // This drops the trailing "&". With no pairs at all the digest ends in "?".
    if (!pairs.empty()) pairs.pop_back();
    return text + pairs;
}

// Records the parameters it is given and replies with them as the page.
class FakeHandler : public Pelam_RequestHandler {
public:
    // The method runs on the loop's serving thread while tests read its fields from theirs, hence
    // the atomics and the mutex.
    void handleRequest(R_A_Parameters& parameters, R_A_Output& sink) override {
        // exchange(false) both tests and clears the flag, so throwOnce makes exactly one request
        // throw.
        if (throwOnce.exchange(false)) throw std::runtime_error("page failed");
        // inside counts handlers running at once, and maxInside keeps the highest count. Tests
        // expect 1, meaning pages are never made concurrently.
        int now = ++inside;
        if (now > maxInside) maxInside = now;
        size_t size = replySize;  // taken before the path is seen, so a test may change it then
        std::string text = digest(parameters);
        {
            // seen() copies paths from the test thread while this thread appends, so both take the
            // same mutex.
            std::lock_guard<std::mutex> guard(mutex);
            paths.push_back(text);
        }
        // A silent page returns without begin, so nothing reaches the sink. The tests expect the
        // server to answer 404 then.
        if (silent) {  // a page that does not exist: nothing written
            --inside;
            return;
        }
        // With size 0 the reply is "[digest]", the body that page() expects. Otherwise it is size
        // copies of 'x', used to make replies larger than socket buffers.
        if (size == 0)
            text = "[" + text + "]";
        else
            text.assign(size, 'x');
        // The sink is driven as begin, one putChar per byte, then end.
        sink.begin();
        for (char c : text) sink.putChar(c);
        sink.end();
        --inside;
    }
    // It returns a copy under the lock so the caller holds a snapshot that later requests cannot
    // change.
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> guard(mutex);
        return paths;
    }

    std::mutex mutex;
    std::vector<std::string> paths;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<size_t> replySize{0};
    std::atomic<bool> silent{false};
    std::atomic<bool> throwOnce{false};
};

// The program's objects that serve pages, as start-up wires them.
struct PageServices {
    PageServices() { log.setLevel(3); }
    Pelam_ServerConnection::Services services() {
        return {requestLock, parameters, sink, channel, handler, files, log, session};
    }
    std::mutex requestLock;
    R_A_CGIParameters parameters;
    Pelam_Log log;
    Pelam_ConnectionChannel channel;
    // The sink is built from channel and log, which are declared above it and so are already
    // constructed. Members initialise in declaration order, so moving the sink above them would
    // pass it unbuilt objects.
    Pelam_Output sink{channel, log};
    FakeHandler handler;
    Pelam_StaticFiles files;
    // The session is fixed to kTestSessionKey, the key the test requests put in their cookie.
    Pelam_SessionKey session{kTestSessionKey};
};

class ServerTest : public testing::Test {
protected:
    // The temp folder and its keeper are set before the loop thread exists, so the serving thread
    // never sees them change. The connection is given the port because its Host and Origin checks
    // compare against it. The limits are applied before the thread starts. A subclass sets them in
    // its constructor, which runs before SetUp, and a zero keeps the loop's default.
    void SetUp() override {
        // The socket listens from its construction on, so clients may connect
        // at once; the loop thread only has to be started.
        page_.files.setTempFolder(folder_.path());
        page_.files.setTempFileKeeper(&page_.sink);
        socket_ = std::make_unique<Pelam_ServerSocket>(0);
        // If this fails, SetUp returns early with loop_ still null, and TearDown then skips stop
        // and join.
        ASSERT_TRUE(socket_->isOk());
        port_ = socket_->getPort();
        connection_ = std::make_unique<Pelam_ServerConnection>(page_.services(), port_);
        loop_ = std::make_unique<Pelam_ServerLoop>(*socket_, *connection_);
        if (deadlineMs_) loop_->setRequestDeadline(deadlineMs_);
        if (maxReading_) loop_->setMaxReading(maxReading_);
        if (graceMs_) loop_->setGracePeriod(graceMs_);
        // The thread stores run's result for TearDown to check.
        thread_ = std::thread([this] { stoppedCleanly_ = loop_->run(); });
    }
    // stop, then join, then read stoppedCleanly_. The flag is written by the loop thread, so
    // reading it before the join would race.
    void TearDown() override {
        if (loop_) {
            loop_->stop();
            thread_.join();
            EXPECT_TRUE(stoppedCleanly_);
        }
    }

    // Each fetch uses a connection of its own and reads until the server closes it. The requests
    // built by get and post ask for that close.
    std::string fetch(const std::string& request) {
        TestClient client(port_);
        EXPECT_TRUE(client.connected());
        client.send(request);
        return client.readAll();
    }
    std::string get(const std::string& path) { return fetch(getRequest(path, port_)); }
    std::string post(const std::string& path, const std::string& body) {
        return fetch(postRequest(path, body, port_));
    }
    // A picture of a page: written and registered with the sink.
    void picture(const std::string& name, const std::string& bytes) {
        // The file goes into the temp folder and is registered with the sink; the tests below then
        // fetch it under "/_tmp/".
        writeWholeFile(folder_.file(name), bytes);
        page_.sink.addTempFile(folder_.file(name));
    }
    // This is the reply for the handler's default output. Content-Length is the path's length plus
    // 2 for the brackets, so "/htm?_page=start" (16 characters) gives 18.
    static std::string page(const std::string& path) {
        return "HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: " + std::to_string(path.size() + 2) +
               "\r\n\r\n[" + path + "]";
    }

    // Zero in any of these three fields means SetUp leaves the loop's default.
    int deadlineMs_ = 0;     // limits of the loop other than the defaults
    size_t maxReading_ = 0;
    int graceMs_ = 0;
    R_TestTempDir folder_;
    PageServices page_;
    // The reference binds to page_, which is declared above it and therefore already built.
    FakeHandler& handler_ = page_.handler;
    std::unique_ptr<Pelam_ServerSocket> socket_;
    int port_ = 0;
    std::unique_ptr<Pelam_ServerConnection> connection_;
    std::unique_ptr<Pelam_ServerLoop> loop_;
    std::thread thread_;
    bool stoppedCleanly_ = false;
};

TEST_F(ServerTest, GetReachesTheHandlerWithPathAndQuery) {
    EXPECT_EQ(get("/htm?_page=start&_random=7"), page("/htm?_page=start&_random=7"));
    EXPECT_EQ(handler_.seen(), std::vector<std::string>{"/htm?_page=start&_random=7"});
}

// The 404 page must link back to "/htm". The request after it checks that a written page is sent
// without any of the 404's bytes.
TEST_F(ServerTest, APageThatTheHandlerDoesNotWriteGetsNotFound) {
    handler_.silent = true;
    std::string reply = get("/htm?_page=nosuch");
    EXPECT_EQ(reply.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << reply;
    EXPECT_TRUE(reply.find("<a href=\"/htm\">") != std::string::npos) << reply;
    handler_.silent = false;
    EXPECT_EQ(get("/htm?_page=start"), page("/htm?_page=start")) << "a written page is sent alone";
}

// The body is parsed as if it were the query. The digest then lists the known types in type order.
TEST_F(ServerTest, PostBodyBecomesTheQuery) {
    EXPECT_EQ(post("/htm", "_cmd=save&_p_id=@3"), page("/htm?_p_id=@3&_cmd=save"));
}

// The header promises 18 bytes, the length of "_cmd=save&_p_id=@3", and arrives 200 ms before
// them. The server must wait for the body instead of serving an empty one.
TEST_F(ServerTest, PostSentInTwoPartsKeepsItsBody) {
    TestClient client(port_);
    client.send("POST /htm HTTP/1.1\r\n" + testHeaders(port_) + "Content-Length: 18\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.send("_cmd=save&_p_id=@3");
    EXPECT_EQ(client.readAll(), page("/htm?_p_id=@3&_cmd=save"));
}

// The split falls inside the "Host" header name, so the server must collect parts until the empty
// line before checking any header.
TEST_F(ServerTest, HeaderSplitAcrossPartsIsReadWhole) {
    TestClient client(port_);
    client.send("GET /htm?_page=a HTTP/1.1\r\nHo");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.send("st: 127.0.0.1:" + std::to_string(port_) + "\r\nCookie: pelam_session=" + kTestSessionKey +
                "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.readAll(), page("/htm?_page=a"));
}

// A POST whose header and body together are exactly `total` bytes.
std::string postOfLength(size_t total, int port, std::string& body) {
    // The total is head + digits of bodySize + 4 + bodySize. The first guess gives bodySize as
    // many digits as total; if it turns out shorter, the sum is one byte short and bodySize grows
    // by one. For total 1000 and a 100-byte head: 1000-100-4-4 = 892 has 3 digits, so bodySize
    // becomes 893, and 100+3+4+893 = 1000.
    std::string head = "POST /htm HTTP/1.1\r\n" + testHeaders(port) + "Content-Length: ";
    size_t digits = std::to_string(total).size();    // the body's length has as many or one fewer
    size_t bodySize = total - head.size() - digits - 4;  // and the empty line
    if (std::to_string(bodySize).size() < digits) ++bodySize;
    // "x=" (2) plus bodySize-8 letters plus "&end=1" (6) is exactly bodySize, which needs bodySize
    // of at least 8.
    body = "x=" + std::string(bodySize - 8, 'a') + "&end=1";
    return head + std::to_string(bodySize) + "\r\n\r\n" + body;
}

// A request of exactly kRequestLimit bytes must still be read and served whole.
TEST_F(ServerTest, RequestOfExactlyTheLimitIsReadWhole) {
    std::string body;
    std::string request = postOfLength(Pelam_ServerConnection::kRequestLimit, port_, body);
    ASSERT_EQ(request.size(), Pelam_ServerConnection::kRequestLimit);
    EXPECT_EQ(fetch(request), page("/htm?" + body));
}

// The expected 413 reply is built from pelam_strings::kRequestTooLarge, sent as windows-1250, with
// Content-Length equal to its byte count.
TEST_F(ServerTest, RequestOverTheLimitGetsACzechPageAndIsNotHandled) {
    const std::string tooLarge =
        "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/html; charset=windows-1250\r\nContent-Length: " +
        std::to_string(std::string(pelam_strings::kRequestTooLarge).size()) + "\r\nConnection: close\r\n\r\n" +
        pelam_strings::kRequestTooLarge;
    EXPECT_NE(tooLarge.find("nebylo ulo\x9E" "eno nic"), std::string::npos);
    std::string body;
    EXPECT_EQ(fetch(postOfLength(Pelam_ServerConnection::kRequestLimit + 1, port_, body)), tooLarge);
    // This header never reaches its empty line, yet once it passes the limit it must get 413 at
    // once, without waiting for more.
    EXPECT_EQ(fetch("GET /htm HTTP/1.1\r\nX: " + std::string(Pelam_ServerConnection::kRequestLimit, 'a')), tooLarge);
    EXPECT_TRUE(handler_.seen().empty());
}

TEST_F(ServerTest, ClientFromAnotherAddressIsClosedWithoutReplyAndTheNextIsServed) {
    {
        TestClient foreign(port_, "127.0.0.2");
        ASSERT_TRUE(foreign.connected());
        foreign.send(getRequest("/htm?_page=x", port_));
        EXPECT_EQ(foreign.readAll(), "");
    }
    EXPECT_EQ(get("/htm?_page=start"), page("/htm?_page=start"));
    EXPECT_EQ(handler_.seen(), std::vector<std::string>{"/htm?_page=start"});
    EXPECT_EQ(page_.log.getText(), "<warning>Can not accept local connection.\r\n");
}

// The 403 body "Forbidden\r\n" is 9 + 2 = 11 bytes, which matches Content-Length.
TEST_F(ServerTest, ForeignHostHeaderIsRefused) {
    std::string reply =
        fetch("GET /htm?_page=start HTTP/1.1\r\nHost: evil.example:" + std::to_string(port_) + "\r\n\r\n");
    EXPECT_EQ(reply,
              "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n"
              "Connection: close\r\n\r\nForbidden\r\n");
    EXPECT_TRUE(handler_.seen().empty());
}

// A command carrying "Sec-Fetch-Site: cross-site" must be refused before the handler sees it.
TEST_F(ServerTest, CommandFromAnotherSiteIsRefused) {
    std::string reply =
        fetch("GET /htm?_cmd=del&_p_id=@0 HTTP/1.1\r\n" + testHeaders(port_) + "Sec-Fetch-Site: cross-site\r\n\r\n");
    EXPECT_EQ(reply.substr(0, 22), "HTTP/1.1 403 Forbidden");
    EXPECT_TRUE(handler_.seen().empty());
}

TEST(ServerConnection, HostMustBeLoopbackWithTheServersPort) {
    struct Case {
        const char* header;
        int port;
        bool allowed;
    };
    const Case cases[] = {
        {"Host: 127.0.0.1:9999\r\n", 9999, true},
        {"host:   LocalHost:9999  \r\n", 9999, true},
        {"Host: localhost:9998\r\n", 9999, false},
        {"Host: localhost\r\n", 9999, false},
        {"Host: localhost\r\n", 80, true},
        {"Host: 127.0.0.1\r\n", 80, true},
        {"Host: evil.example:9999\r\n", 9999, false},
        {"Host: 127.0.0.1.evil.example:9999\r\n", 9999, false},
        {"Host: [::1]:9999\r\n", 9999, false},
        {"", 9999, false},
        {"X-Host: 127.0.0.1:9999\r\n", 9999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string request = std::string("GET / HTTP/1.1\r\n") + c.header + "\r\n";
        EXPECT_EQ(Pelam_ServerConnection::isAllowedHost(request, c.port), c.allowed);
    }
}

TEST(ServerConnection, OnAnotherLoopbackAddressOnlyThatAddressIsItsHostAndOrigin) {
    struct Case {
        const char* headers;
        bool host;
        bool ownSite;
    };
    const Case cases[] = {
        {"Host: 127.45.6.7:9999\r\n", true, true},
        {"Host: 127.45.6.7:9998\r\n", false, true},
        {"Host: 127.0.0.1:9999\r\n", false, true},
        {"Host: localhost:9999\r\n", false, true},
        {"Host: 127.45.6.7:9999\r\nOrigin: http://127.45.6.7:9999\r\n", true, true},
        {"Host: 127.45.6.7:9999\r\nOrigin: http://127.0.0.1:9999\r\n", true, false},
        {"Host: 127.45.6.7:9999\r\nOrigin: http://localhost:9999\r\n", true, false},
        {"Host: 127.45.6.7:9999\r\nOrigin: http://127.45.6.7:8080\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        std::string request = std::string("GET / HTTP/1.1\r\n") + c.headers + "\r\n";
        EXPECT_EQ(Pelam_ServerConnection::isAllowedHost(request, 9999, "127.45.6.7"), c.host);
        EXPECT_EQ(Pelam_ServerConnection::isOwnSiteRequest(request, 9999, "127.45.6.7"), c.ownSite);
    }
}

TEST(ServerConnection, PagesAreNotServedToRequestsFromAnotherSite) {
    struct Case {
        const char* headers;
        bool allowed;
    };
    const Case cases[] = {
        {"", true},
        {"Sec-Fetch-Site: same-origin\r\n", true},
        {"Sec-Fetch-Site: none\r\n", true},
        {"Sec-Fetch-Site: cross-site\r\n", false},
        {"sec-fetch-site: Cross-Site\r\n", false},
        {"Sec-Fetch-Site: same-site\r\n", false},
        {"Origin: http://127.0.0.1:9999\r\n", true},
        {"Origin: http://localhost:9999\r\n", true},
        {"Origin: http://127.0.0.1:8080\r\n", false},
        {"Origin: https://evil.example\r\n", false},
        {"Origin: null\r\n", false},
        {"Sec-Fetch-Site: same-origin\r\nOrigin: http://evil.example\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        std::string request =
            std::string("GET /htm HTTP/1.1\r\nHost: 127.0.0.1:9999\r\n") + c.headers + "\r\n";
        EXPECT_EQ(Pelam_ServerConnection::isOwnSiteRequest(request, 9999), c.allowed);
    }
}

// The result is 0 until the empty line arrives. After that it is the header block's length,
// through the empty line, plus Content-Length. For "post": 17 + 19 + 2 = 38, plus 5 gives 43. Bare
// LF endings count one byte each (16 + 17 + 1 + 5 = 39). A value without digits adds 0, and a
// Content-Length line inside the body is ignored.
TEST(ServerConnection, ExpectedLengthIsHeaderBlockPlusContentLength) {
    struct Case {
        const char* id;
        const char* received;
        size_t length;
    };
    const Case cases[] = {
        {"no-empty-line", "GET / HTTP/1.1\r\nHost: h\r\n", 0},
        {"get", "GET / HTTP/1.1\r\n\r\n", 18},
        {"post", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", 43},
        {"lower-case-name", "POST / HTTP/1.1\ncontent-length:5\n\n", 39},
        {"no-digits", "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", 38},
        {"body-not-a-header", "POST / HTTP/1.1\r\n\r\nContent-Length: 5\r\n", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Pelam_ServerConnection::expectedLength(c.received), c.length);
    }
    // A Content-Length too large for size_t must still come out above the limit, so the request is
    // refused as too large instead of wrapping to a small length.
    EXPECT_GT(Pelam_ServerConnection::expectedLength(
                  "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n"),
              Pelam_ServerConnection::kRequestLimit);
}

// From these cases: a request opening with an upper-case word other than GET or POST gets 405 with
// an Allow header. A leading blank, a lower-case method or a lower-case first word gets 400. A
// "GET" inside a later header does not count. "GET" followed by two blanks reaches the program's
// error page instead of the handler. The bodies are 11 + 2 = 13 and 18 + 2 = 20 bytes.
TEST_F(ServerTest, RequestMustOpenWithGetOrPost) {
    const std::string headers = testHeaders(port_) + "\r\n";
    const std::string badRequest =
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n"
        "Connection: close\r\n\r\nBad request\r\n";
    const std::string notAllowed =
        "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST\r\nContent-Type: text/plain\r\n"
        "Content-Length: 20\r\nConnection: close\r\n\r\nMethod not allowed\r\n";
    struct Case {
        const char* id;
        std::string request;
        std::string reply;
    };
    const Case cases[] = {
        {"prefixed-get", "XGET /htm?_page=start HTTP/1.1\r\n" + headers, notAllowed},
        {"other-text", "xx GET /htm?_page=start HTTP/1.1\r\n" + headers, badRequest},
        {"blank-before-get", " GET /htm HTTP/1.1\r\n" + headers, badRequest},
        {"lower-case", "get /htm HTTP/1.1\r\n" + headers, badRequest},
        {"put", "PUT /htm HTTP/1.1\r\n" + headers, notAllowed},
        {"put-with-get-in-header", "PUT /x HTTP/1.1\r\nX: GET /_pg/pelam.css\r\n" + headers, notAllowed},
        {"head", "HEAD /htm HTTP/1.1\r\n" + headers, notAllowed},
        {"get-without-path", "GET  /htm HTTP/1.1\r\n" + headers,
         "HTTP/1.1 200 OK\r\nContent-type: text/html\r\nPragma: nocache\r\n\r\n"
         "<html><body><h1>Chyba programu</h1><p>Do\x9Alo k neo\xE8"
         "ek\xE1van\xE9 chyb\xEC programu Velbrana 2005.</p></body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fetch(c.request), c.reply);
    }
    EXPECT_TRUE(handler_.seen().empty());
}

// Without the cookie, with a wrong key (one digit differs) or as a POST without it, every route
// gets the same refusal. The check comes before routing, so even routes that would answer 404 are
// refused with 403.
TEST_F(ServerTest, EveryRouteNeedsTheSessionCookie) {
    picture("g1.bmp", "BM");
    const std::string refused = Pelam_SessionKey::refusedReply();
    ASSERT_EQ(refused.rfind("HTTP/1.1 403 Forbidden\r\nContent-Type: text/html; charset=windows-1250\r\n", 0), 0u);
    EXPECT_NE(refused.find("Spus\x9Dte program Velbrana 2005"), std::string::npos);
    struct Case {
        const char* path;
        const char* served;  // how the reply opens with the cookie
    };
    const Case cases[] = {
        {"/htm?_page=start", "HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: 18\r\n\r\n[/htm?_page=start]"},
        {"/", "HTTP/1.1 200 OK"},
        {"/_tmp/g1.bmp", "HTTP/1.1 200 OK\r\nContent-Type: image/bmp"},
        {"/_kb/x.png", "HTTP/1.1 404 "},
        {"/_pg/x.css", "HTTP/1.1 404 "},
        {"/_new/route", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fetch(getRequest(c.path, port_, "")), refused);
        EXPECT_EQ(fetch(getRequest(c.path, port_, "00112233445566778899AABBCCDDEEFE")), refused);
        EXPECT_EQ(fetch(postRequest(c.path, "_page=x", port_, "")), refused);
        // With the cookie, "/htm", "/" and an unknown route reach the handler, "/_tmp/" serves the
        // registered file, and the missing "/_kb/" and "/_pg/" files answer 404.
        EXPECT_EQ(get(c.path).rfind(c.served, 0), 0u);
    }
    EXPECT_EQ(handler_.seen().size(), 3u);  // "/htm", "/" and "/_new/route" with the cookie only
}

// Three hundred refusals must leave a single warning line in the log.
TEST_F(ServerTest, ManyRefusedRequestsLogOneLine) {
    for (int i = 0; i < 300; ++i) fetch(getRequest("/htm?_page=start", port_, ""));
    EXPECT_EQ(page_.log.getText(), "<warning>Request without the session cookie refused.\r\n");
}

// A GET carrying the key as _session is redirected with 303 to the same address without that pair.
// The reply sets an HttpOnly, SameSite=Strict cookie, and the handler is not called.
TEST_F(ServerTest, FirstAddressSetsTheCookieAndRedirectsWithoutTheKey) {
    std::string reply = get("/htm?_page=start&_session=" + kTestSessionKey + "&_srch=a");
    EXPECT_EQ(reply,
              "HTTP/1.1 303 See Other\r\nLocation: /htm?_page=start&_srch=a\r\nSet-Cookie: pelam_session=" +
                  kTestSessionKey +
                  "; HttpOnly; SameSite=Strict; Path=/\r\nCache-Control: no-store\r\n"
                  "Content-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Without a browser's cookie, too: the key alone admits.
    reply = fetch(getRequest("/htm?_session=" + kTestSessionKey, port_, ""));
    EXPECT_EQ(reply.rfind("HTTP/1.1 303 See Other\r\nLocation: /htm\r\n", 0), 0u) << reply;
    // A wrong key, and the key in a POST's address, admit nothing.
    std::string refused = Pelam_SessionKey::refusedReply();
    EXPECT_EQ(fetch(getRequest("/htm?_session=00112233445566778899AABBCCDDEEF0", port_, "")), refused);
    EXPECT_EQ(fetch(postRequest("/htm?_session=" + kTestSessionKey, "_page=x", port_, "")), refused);
    EXPECT_TRUE(handler_.seen().empty());
    // The key must never be written to the log, whichever way it came.
    EXPECT_EQ(page_.log.getText().find(kTestSessionKey), std::string::npos);
}

// The client ends its sending side without any data. The server must log a warning, close, and
// keep serving.
TEST_F(ServerTest, ConnectionWithoutDataIsClosedAndLogged) {
    {
        TestClient client(port_);
        ASSERT_TRUE(client.connected());
        client.shutdownSending();
        // readAll returns only once the server has closed, and the server logs before it closes,
        // so the log check below sees the line.
        EXPECT_EQ(client.readAll(), "");  // the server logs before it closes
    }
    EXPECT_EQ(get("/htm?_page=a"), page("/htm?_page=a"));  // the loop goes on
    EXPECT_EQ(handler_.seen(), std::vector<std::string>{"/htm?_page=a"});
    EXPECT_EQ(page_.log.getText(), "<warning>Zero data from ServerAnswer...\r\n");
}

// Both clients connect before either sends, and the second is read first. maxInside must still be
// 1, so the handler never ran twice at once.
TEST_F(ServerTest, TwoClientsAtOnceAreBothServedOneAfterTheOther) {
    TestClient first(port_), second(port_);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    first.send(getRequest("/htm?n=1", port_));
    second.send(getRequest("/htm?n=2", port_));
    EXPECT_EQ(second.readAll(), page("/htm?n=2"));
    EXPECT_EQ(first.readAll(), page("/htm?n=1"));
    EXPECT_EQ(handler_.maxInside, 1);
}

TEST_F(ServerTest, ReaderThatDoesNotReadItsPageDelaysNoOtherPage) {
    // 32 << 20 is 33554432 bytes, which is the Content-Length the test expects below.
    handler_.replySize = 32 << 20;  // far more than the socket buffers hold
    TestClient slow(port_, nullptr, 60);
    slow.send(getRequest("/htm?_page=big", port_));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The wait ends when the handler has taken the request, so the big page is being made.
    // Resetting replySize after that does not shrink it, because the handler read the size on
    // entry.
    while (handler_.seen().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(handler_.seen().size(), 1u);
    handler_.replySize = 0;
    // The big page waits for its reader; this one is made and sent meanwhile.
    // A page sent under the request lock would wait until the big page's send
    // gave up, and the big page would then arrive cut short.
    EXPECT_EQ(get("/htm?_page=small"), page("/htm?_page=small"));
    std::string big = slow.readAll();
    EXPECT_EQ(big.size(), (32u << 20) + std::string("HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: "
                                                     "33554432\r\n\r\n").size());
    EXPECT_EQ(handler_.maxInside, 1) << "two pages were made at once";
}

// A throwing handler must end its connection with no bytes sent. The error is logged with the
// exception's text, and the next request is served.
TEST_F(ServerTest, PageThatThrowsEndsItsConnectionAndTheServerGoesOn) {
    handler_.throwOnce = true;
    EXPECT_EQ(get("/htm?_page=broken"), "");
    EXPECT_EQ(page_.log.getText(), "<error>Unexpected exception in serving a request: page failed.\r\n");
    EXPECT_EQ(get("/htm?_page=next"), page("/htm?_page=next"));
}

TEST_F(ServerTest, IdleConnectionDoesNotStallAnotherClient) {
    TestClient idle(port_);
    ASSERT_TRUE(idle.connected());
    // Without the empty line this request never completes.
    idle.send("GET /htm?_page=idle HTTP/1.1\r\n");  // and never the empty line
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The client gives up after 10 s; an idle connection holding the server
    // would keep it waiting 30 s.
    EXPECT_EQ(get("/htm?_page=busy"), page("/htm?_page=busy"));
}

// The client closes without reading, so the server's sends of the 32 MiB reply fail. The server
// must log the failure and serve the next client.
TEST_F(ServerTest, ClientThatLeavesEarlyDoesNotStopTheServer) {
    handler_.replySize = 32 << 20;  // far more than the socket buffers hold
    {
        TestClient client(port_);
        client.send(getRequest("/htm?_page=big", port_));
        // Close only once the big reply is being written, however busy the machine.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (handler_.seen().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(handler_.seen(), std::vector<std::string>{"/htm?_page=big"});
    }  // closed unread: the server's sends fail, without SIGPIPE
    handler_.replySize = 0;
    // The next request waits until the big reply has been written out, which
    // takes seconds in a sanitizer build on a busy machine: wait up to 2 minutes.
    TestClient next(port_, nullptr, 120);
    ASSERT_TRUE(next.connected());
    next.send(getRequest("/htm?_page=next", port_));
    EXPECT_EQ(next.readAll(), page("/htm?_page=next"));
    // The failed send of the big reply may end after the next request was answered.
    auto logged = [this] {
        // Only the prefix "(100" of the error number is matched, so any error whose number starts
        // with those digits passes.
        return page_.log.getText().find("<error>Network::Flush error (100") != std::string::npos;
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!logged() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(logged());
}

// The file is served with a content type taken from its extension and no call to the handler. A
// name containing "..%2f" is not resolved to the file and answers 404.
TEST_F(ServerTest, StaticRoutesAreServedWithoutTheHandler) {
    picture("g1.bmp", "BM");
    std::string reply = get("/_tmp/g1.bmp");
    EXPECT_EQ(reply,
              "HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: 2\r\n\r\nBM");
    EXPECT_EQ(get("/_tmp/..%2fg1.bmp").rfind("HTTP/1.1 404 ", 0), 0u);
    EXPECT_TRUE(handler_.seen().empty());
}

// A request that leaves its connection open (HTTP/1.1 without "close").
std::string keptRequest(const std::string& path, int port) {
    // There is no Connection header, so under HTTP/1.1 the connection stays open after the reply.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nCookie: pelam_session=" + kTestSessionKey + "\r\n\r\n";
}

// readReply reads one reply and leaves the connection open. The requests that follow check
// keep-alive, a static file on the same connection, two pipelined requests in one send, and a
// request split across a pause. Nothing may be logged.
TEST_F(ServerTest, KeptConnectionServesRequestsOneAfterAnotherAndPipelined) {
    picture("g1.bmp", "BM");
    TestClient client(port_);
    ASSERT_TRUE(client.connected());
    client.send(keptRequest("/htm?n=1", port_));
    EXPECT_EQ(client.readReply(), page("/htm?n=1"));
    client.send(keptRequest("/_tmp/g1.bmp", port_));
    EXPECT_EQ(client.readReply(), "HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: 2\r\n\r\nBM");
    // Two requests in one piece, the second a POST with its body: each is
    // served whole and alone, in order.
    client.send(keptRequest("/htm?n=2", port_) + "POST /htm HTTP/1.1\r\nHost: 127.0.0.1:" +
                std::to_string(port_) + "\r\nCookie: pelam_session=" + kTestSessionKey +
                "\r\nContent-Length: 3\r\n\r\nn=3");
    EXPECT_EQ(client.readReply(), page("/htm?n=2"));
    EXPECT_EQ(client.readReply(), page("/htm?n=3"));
    // A request that comes in two parts, the second after the serving
    // thread stopped waiting for it, and one that comes only later.
    std::string split = keptRequest("/htm?n=5", port_);
    // The first 20 bytes end inside the request line ("GET /htm?n=5 HTTP/1.").
    client.send(split.substr(0, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.send(split.substr(20));
    EXPECT_EQ(client.readReply(), page("/htm?n=5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // getRequest asks for the connection to be closed, so closedByPeer must follow this reply.
    client.send(getRequest("/htm?n=4", port_));  // asks to close
    EXPECT_EQ(client.readReply(), page("/htm?n=4"));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(handler_.seen(), (std::vector<std::string>{"/htm?n=1", "/htm?n=2", "/htm?n=3", "/htm?n=5", "/htm?n=4"}));
    EXPECT_EQ(page_.log.getText(), "");
}

// Every case must end its connection after the reply: an HTTP/1.0 request, "Close" among several
// Connection options, refusals for a missing cookie or a foreign host, and 404s for a missing file
// or page.
TEST_F(ServerTest, RefusalsAndOldClientsEndTheConnection) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const std::string cookie = "Cookie: pelam_session=" + kTestSessionKey + "\r\n";
    const struct {
        const char* what;
        std::string request;
        const char* opens;
    } cases[] = {
        {"HTTP/1.0", "GET /htm?a HTTP/1.0\r\n" + host + cookie + "\r\n", "HTTP/1.1 200 OK"},
        {"close among options", "GET /htm?a HTTP/1.1\r\n" + host + cookie + "Connection: keep-alive, Close\r\n\r\n",
         "HTTP/1.1 200 OK"},
        {"no cookie", "GET /htm?a HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 403 "},
        {"foreign host", "GET /htm?a HTTP/1.1\r\nHost: evil.example\r\n" + cookie + "\r\n", "HTTP/1.1 403 "},
        {"missing file", "GET /_tmp/none.bmp HTTP/1.1\r\n" + host + cookie + "\r\n", "HTTP/1.1 404 "},
        {"missing page", "GET /htm?_page=nosuch HTTP/1.1\r\n" + host + cookie + "\r\n", "HTTP/1.1 404 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler_.silent = std::string(c.what) == "missing page";
        TestClient client(port_);
        client.send(c.request);
        EXPECT_EQ(client.readReply().rfind(c.opens, 0), 0u);
        EXPECT_TRUE(client.closedByPeer());
    }
}

// A connection is kept only for an HTTP/1.1 request line with no "close" token in Connection.
// Tokens are split at commas, trimmed and compared without regard to case. HTTP/1.0 never keeps,
// even with keep-alive, and neither does a line without a version. A request not yet ended still
// counts as kept when it says HTTP/1.1.
TEST(ServerConnection, OnlyHttp11RequestsWithoutCloseKeepTheirConnection) {
    const struct {
        const char* request;
        bool keeps;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nconnection:  Upgrade ,TE\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nCONNECTION: TE, close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
        {"GET /\r\n\r\n", false},
        {"GET / HTTP/1.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Pelam_ServerConnection::keepsConnection(c.request), c.keeps);
    }
}

// Idle and slow clients against a server whose requests may take a minute:
// an ordinary request that had to wait for any of them would time out.
class CrowdedServerTest : public ServerTest {
protected:
    // With 60 s for each request, an ordinary request stuck behind idle or slow connections would
    // outlast the client's 10 s wait, so the test would fail.
    CrowdedServerTest() { deadlineMs_ = 60000; }
};

// A hundred connections that send nothing and 64 that trickle bytes share the server. Three
// ordinary requests must each still be answered.
TEST_F(CrowdedServerTest, IdleAndSlowConnectionsDoNotStarveAnOrdinaryRequest) {
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<TestClient>(port_));
        ASSERT_TRUE(idle.back()->connected());
    }
    TricklingClients slow(port_, 64);
    ASSERT_TRUE(slow.allConnected());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get("/htm?_page=ordinary"), page("/htm?_page=ordinary"));
    EXPECT_EQ(handler_.seen(), std::vector<std::string>(3, "/htm?_page=ordinary"));
}

// A server whose requests have 300 ms from connection to their last byte.
class DeadlineServerTest : public ServerTest {
protected:
    // The 300 ms are counted from connection to the request's last byte.
    DeadlineServerTest() { deadlineMs_ = 300; }
};

// A kept connection stays usable within the deadline. Once idle past it, the connection is closed
// with no reply and nothing logged.
TEST_F(DeadlineServerTest, IdleKeptConnectionIsClosedQuietlyAfterTheDeadline) {
    TestClient client(port_);
    client.send(keptRequest("/htm?n=1", port_));
    EXPECT_EQ(client.readReply(), page("/htm?n=1"));
    // Within the deadline a second request is still served...
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.send(keptRequest("/htm?n=2", port_));
    EXPECT_EQ(client.readReply(), page("/htm?n=2"));
    // ...then silence closes it, without a reply and without a log line.
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(page_.log.getText(), "");
}

// The 408 body "Request timeout\r\n" is 15 + 2 = 17 bytes. Neither timed-out request reaches the
// handler. The only log line comes from the connection that sent nothing.
TEST_F(DeadlineServerTest, RequestNotCompleteInTimeGetsTimeoutAndIsNotHandled) {
    const std::string timeout =
        "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain\r\nContent-Length: 17\r\n"
        "Connection: close\r\n\r\nRequest timeout\r\n";
    {
        SCOPED_TRACE("silent after part of the header");
        TestClient client(port_);
        client.send("GET /htm?_page=a HTTP/1.1\r\n");
        EXPECT_EQ(client.readAll(), timeout);
    }
    {
        // Each byte comes well within the time; the request as a whole does not.
        SCOPED_TRACE("one byte at a time");
        TestClient client(port_);
        std::atomic<bool> done{false};
        // Up to 100 bytes go out 20 ms apart, about 2 s in all, each far inside 300 ms. The header
        // never ends, so only the request's total time can trip the deadline. The loop stops when
        // done is set or a send fails.
        std::thread trickle([&] {
            for (int i = 0; i < 100 && !done && client.send("x"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        client.send("GET /htm?_page=b HTTP/1.1\r\nX: ");
        EXPECT_EQ(client.readAll(), timeout);
        done = true;
        trickle.join();
    }
    {
        SCOPED_TRACE("nothing sent");
        TestClient client(port_);
        EXPECT_EQ(client.readAll(), "");
    }
    EXPECT_TRUE(handler_.seen().empty());
    EXPECT_EQ(page_.log.getText(), "<warning>Zero data from ServerAnswer...\r\n");
}

// A server that reads at most four connections at once.
class SmallServerTest : public ServerTest {
protected:
    // Four connections fill the table being read, so a fifth needs one of them to give way.
    SmallServerTest() { maxReading_ = 4; }
};

// The owner's connection was answered and then went quiet. The other three are unanswered after
// one byte each, and others[0] is 30 ms older than the rest. Once all are past the grace period,
// the newcomer must take the place of others[0], the oldest unanswered connection, while the owner
// is kept.
TEST_F(SmallServerTest, RoomGoesToTheLongestSilentUnansweredConnection) {
    // The owner's browser keeps its connection after a reply, then is silent.
    TestClient owner(port_, nullptr, 1);
    owner.send(keptRequest("/htm?n=1", port_));
    EXPECT_EQ(owner.readReply(), page("/htm?n=1"));
    // Three connections that send one byte each, the first a while before the others.
    std::vector<std::unique_ptr<TestClient>> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<TestClient>(port_, nullptr, 1));
        others.back()->send("G");
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Past the grace period every one of them may give way.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * Pelam_ServerLoop::kGraceMs));
    // A newcomer whose request is not whole when it is accepted needs a
    // place: it sends its request line first, the rest a while later.
    TestClient newcomer(port_);
    const std::string request = getRequest("/htm?_page=ordinary", port_);
    const size_t lineEnd = request.find('\n') + 1;
    newcomer.send(request.substr(0, lineEnd));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    newcomer.send(request.substr(lineEnd));
    EXPECT_EQ(newcomer.readAll(), page("/htm?_page=ordinary"));
    EXPECT_TRUE(others[0]->closedByPeer()) << "the one silent longest made room";
    EXPECT_FALSE(others[1]->closedByPeer());
    // The owner, silent longer still, was kept and is served again.
    owner.send(keptRequest("/htm?n=2", port_));
    EXPECT_EQ(owner.readReply(), page("/htm?n=2"));
}

// Connections that churn through the table faster than its size.
class ChurnServerTest : public ServerTest {
protected:
    // The table holds 64 connections, while the churn below keeps 200 open.
    ChurnServerTest() { maxReading_ = 64; }
};

// About 1,000 connections a second, each sending one byte and then nothing:
// the owner's requests, each on a connection of its own, are still answered.
TEST_F(ChurnServerTest, OwnersRequestsAreAnsweredWhileOthersChurnThroughTheTable) {
    std::atomic<bool> done{false};
    // The connections form a ring of 200. Once it is full, each new one replaces the oldest, which
    // is closed as its pointer is overwritten. Every one sends "G" and nothing more.
    std::thread churn([&] {
        std::vector<std::unique_ptr<TestClient>> open;  // the last 200 stay open
        size_t next = 0;
        while (!done) {
            auto client = std::make_unique<TestClient>(port_, nullptr, 1);
            client->send("G");
            if (open.size() < 200)
                open.push_back(std::move(client));
            else
                open[next++ % open.size()] = std::move(client);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the table is full by now
    const int requests = 400;
    int answered = 0;
    for (int i = 0; i < requests; ++i) {
        std::string path = "/htm?n=" + std::to_string(i);
        if (get(path) == page(path)) ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done = true;
    churn.join();
    // At least 99% must be answered: 100 × answered ≥ 99 × 400, that is 396 of 400.
    EXPECT_GE(answered * 100, requests * 99) << answered << " of " << requests;
}

// A server whose grace period outlasts the test.
class GraceServerTest : public ServerTest {
protected:
    // With 60 s of grace and room for four, no connection becomes eligible to give way during the
    // test.
    GraceServerTest() {
        maxReading_ = 4;
        graceMs_ = 60000;
    }
};

TEST_F(GraceServerTest, YoungConnectionsAreNeverDroppedAndANewcomerIsClosedInstead) {
    std::vector<std::unique_ptr<TestClient>> young;
    for (int i = 0; i < 4; ++i) young.push_back(std::make_unique<TestClient>(port_));
    // The sleep gives the server time to accept all four before the fifth arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // all four accepted
    TestClient late(port_);
    // The table is full of connections still in their grace period, so the newcomer is the one
    // closed.
    EXPECT_TRUE(late.closedByPeer());
    young[0]->send(getRequest("/htm?_page=first", port_));
    EXPECT_EQ(young[0]->readAll(), page("/htm?_page=first"));
}

// A stop that comes before run must make run return true immediately, not wait for a connection.
TEST(ServerLoop, StopBeforeRunMakesRunReturnAtOnce) {
    Pelam_ServerSocket socket(0);
    PageServices page;
    Pelam_ServerConnection connection(page.services(), socket.getPort());
    Pelam_ServerLoop loop(socket, connection);
    loop.stop();
    EXPECT_TRUE(loop.run());
}

// Port -1 leaves the socket not listening, and run must return false at once.
TEST(ServerLoop, RunReturnsAtOnceWhenTheSocketDoesNotListen) {
    Pelam_ServerSocket socket(-1);
    ASSERT_FALSE(socket.isOk());
    PageServices page;
    Pelam_ServerConnection connection(page.services(), 0);
    Pelam_ServerLoop loop(socket, connection);
    EXPECT_FALSE(loop.run());
}

}  // namespace
