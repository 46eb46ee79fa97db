// The listening socket: status, bound port and the error texts of failed set-up.
#include <gtest/gtest.h>

#include "pelam_serversocket.h"

namespace {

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

TEST(ServerSocket, PortZeroListensOnAPortOfTheSystemsChoice) {
    Pelam_ServerSocket socket(0);
    EXPECT_TRUE(socket.isOk());
    EXPECT_EQ(socket.getStatus(), 0);
    EXPECT_GT(socket.getPort(), 0);
}

TEST(ServerSocket, PortInUseFailsAtBindWithTheWinSockNumber) {
    Pelam_ServerSocket first(0);
    ASSERT_TRUE(first.isOk());
    Pelam_ServerSocket second(first.getPort());
    EXPECT_FALSE(second.isOk());
    EXPECT_EQ(second.getStatus(), Pelam_ServerSocket::kNoBind);
    EXPECT_EQ(second.errorText(), "Can not bind socket (WinSock error #10048).");
    EXPECT_EQ(second.acceptLocal(), nullptr);
}

TEST(ServerSocket, PortOutOfRangeFailsAtBind) {
    Pelam_ServerSocket socket(70000);
    EXPECT_EQ(socket.getStatus(), Pelam_ServerSocket::kNoBind);
    EXPECT_EQ(socket.errorText(), "Can not bind socket (WinSock error #10022).");
}

}  // namespace
