// The listening socket: status, bound port and the error texts of failed set-up.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "pelam_serversocket.h"
#include "test_client.h"

namespace {

// Statuses 0 to 5 each map to a fixed phrase, and any other status, negative ones included, to
// "Unknown error". The parenthesis holds the socket error's own text where the cases show one,
// otherwise "WinSock error #" and the number, as for 0, 1 and 10048.
TEST(ServerSocket, ErrorTextJoinsStatusAndSocketErrorTexts) {
    struct Case {
        int status;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "No error (WinSock error #0)."},
        {1, 10093, "Can not initialize WinSock (WinSock not initialized)."},
        {2, 10036, "Can not create socket (Blocking operation in progress)."},
        {3, 10048, "Can not bind socket (WinSock error #10048)."},
        {4, 10050, "Can not start listening (Network shutdown)."},
        {5, 1, "Can not connect to window (WinSock error #1)."},
        {6, 10054, "Unknown error (WinSock error #10054)."},
        {-1, 10022, "Unknown error (WinSock error #10022)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pelam_ServerSocket::errorTextFor(c.status, c.error), c.text);
    }
}

// Port 0 leaves the choice to the system, and getPort must then report the port actually bound, so
// it is positive.
TEST(ServerSocket, PortZeroListensOnAPortOfTheSystemsChoice) {
    Pelam_ServerSocket socket(0);
    EXPECT_TRUE(socket.isOk());
    EXPECT_EQ(socket.getStatus(), 0);
    EXPECT_GT(socket.getPort(), 0);
}

// The second socket asks for the port the first one already holds. It must fail at bind, and a
// socket that failed must give nullptr from acceptLocal instead of blocking.
TEST(ServerSocket, PortInUseFailsAtBindWithTheWinSockNumber) {
    Pelam_ServerSocket first(0);
    ASSERT_TRUE(first.isOk());
    Pelam_ServerSocket second(first.getPort());
    EXPECT_FALSE(second.isOk());
    EXPECT_EQ(second.getStatus(), Pelam_ServerSocket::kNoBind);
    EXPECT_EQ(second.errorText(), "Can not bind socket (WinSock error #10048).");
    EXPECT_EQ(second.acceptLocal(), nullptr);
}

// 70000 is beyond the 16-bit port range, and the failure is expected at bind, not at construction.
TEST(ServerSocket, PortOutOfRangeFailsAtBind) {
    Pelam_ServerSocket socket(70000);
    EXPECT_EQ(socket.getStatus(), Pelam_ServerSocket::kNoBind);
    EXPECT_EQ(socket.errorText(), "Can not bind socket (WinSock error #10022).");
}

TEST(ServerSocket, RandomAddressIsLoopbackOutsideTheCommonlyUsedFirstBlock) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        uint32_t address = Pelam_ServerSocket::randomLoopbackAddress();
        SCOPED_TRACE(Pelam_ServerSocket::addressText(address));
        EXPECT_EQ(address >> 24, 127u);
        EXPECT_NE((address >> 16) & 255, 0u);
        EXPECT_NE(address & 255, 0u);
        EXPECT_NE(address & 255, 255u);
        seen.insert(address);
    }
    EXPECT_GT(seen.size(), 190u) << "the addresses repeat: not drawn at random";
}

TEST(ServerSocket, ListensOnTheGivenLoopbackAddressAndAcceptsItsOwnClients) {
    Pelam_ServerSocket socket(0, (127u << 24) | (45u << 16) | (6u << 8) | 7u);
    ASSERT_TRUE(socket.isOk()) << socket.errorText();
    EXPECT_EQ(socket.getAddress(), "127.45.6.7");
    // Not reachable through 127.0.0.1 on that port.
    TestClient elsewhere(socket.getPort());
    EXPECT_FALSE(elsewhere.connected());
    TestClient client(socket.getPort(), nullptr, 10, "127.45.6.7");
    ASSERT_TRUE(client.connected());
    std::unique_ptr<R_TcpConnection> accepted;
    // The accept is polled up to 200 times, 5 ms apart, about a second in all. The client may
    // report itself connected before the server's side has the connection queued.
    for (int i = 0; i < 200 && !accepted; ++i) {
        accepted = socket.acceptLocal();
        if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(accepted, nullptr);
    // An address outside the loopback network is refused at bind.
    Pelam_ServerSocket outside(0, (10u << 24) | 1u);
    EXPECT_EQ(outside.getStatus(), Pelam_ServerSocket::kNoBind);
}

}  // namespace
