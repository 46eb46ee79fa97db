// The page sink's channel gathers a reply only while it is open.
#include <gtest/gtest.h>

#include "pelam_connectionchannel.h"

namespace {

TEST(ConnectionChannel, GathersBetweenOpenAndTakeAndFailsWhenClosed) {
    Pelam_ConnectionChannel channel;
    EXPECT_FALSE(channel.sendAll("a", 1));
    EXPECT_EQ(channel.lastError(), 10057);  // not connected
    channel.open();
    EXPECT_FALSE(channel.hasSent());
    EXPECT_TRUE(channel.sendAll("bc", 2));
    EXPECT_TRUE(channel.sendAll("d", 1));
    EXPECT_TRUE(channel.hasSent());
    EXPECT_EQ(channel.take(), "bcd");
    EXPECT_FALSE(channel.sendAll("e", 1));
    // A reply not taken does not reach the next one.
    channel.open();
    channel.sendAll("f", 1);
    channel.open();
    EXPECT_EQ(channel.take(), "");
}

}  // namespace
