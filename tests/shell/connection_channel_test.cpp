// The page sink's channel forwards to the attached connection only.
#include <gtest/gtest.h>

#include "pelam_connectionchannel.h"
#include "test_client.h"

namespace {

TEST(ConnectionChannel, ForwardsToTheAttachedConnectionAndFailsWithoutOne) {
    Pelam_ConnectionChannel channel;
    RecordingChannel connection;
    EXPECT_FALSE(channel.sendAll("a", 1));
    EXPECT_EQ(channel.lastError(), 10057);  // not connected
    channel.attach(&connection);
    EXPECT_TRUE(channel.sendAll("bc", 2));
    channel.attach(nullptr);
    EXPECT_FALSE(channel.sendAll("d", 1));
    EXPECT_EQ(connection.bytes, "bc");
}

}  // namespace
