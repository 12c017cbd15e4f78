// The discovery datagram, its replies and the waits for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgmt/service/discovery/DiscoveryProbe.h"

namespace {

// Converts the characters to bytes without a terminating zero.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DiscoveryProbe, IsTheMagicAndFourBytes) {
  const auto probe = MGTDiscoveryProbe();
  EXPECT_EQ(std::vector<std::uint8_t>(probe.begin(), probe.end()),
            (std::vector<std::uint8_t>{'P', 'r', 'y', 'x', 'y', 'r', 'P', 0x01, 0x01, 0x00, 0x00}));
}

TEST(DiscoveryProbe, AReplyCountsByItsFirstSevenBytesAlone) {
  EXPECT_TRUE(IsDiscoveryReply(Bytes("PryxyrP")));
  // The explicit length of 11 keeps the embedded zero bytes that a plain literal would cut short
  // at the first zero.
  EXPECT_TRUE(IsDiscoveryReply(Bytes(std::string("PryxyrP\x01\x02\x00\x00", 11) + "\x00\xA0\xC9\x00\x00\x01")));
  EXPECT_TRUE(IsDiscoveryReply(Bytes("PryxyrP and anything")));
  EXPECT_FALSE(IsDiscoveryReply(Bytes("PryxyrQ\x01\x02")));
  // The comparison is case-sensitive.
  EXPECT_FALSE(IsDiscoveryReply(Bytes("pryxyrP")));
  // Six bytes are too short to hold the seven-byte prefix.
  EXPECT_FALSE(IsDiscoveryReply(Bytes("Pryxyr")));
  EXPECT_FALSE(IsDiscoveryReply({}));
}

TEST(DiscoveryProbe, TheLastSubnetWaitsInWholeSeconds) {
  using std::chrono::milliseconds;
  struct Case {
    bool another;
    int timeout1;
    int timeout2;
    milliseconds wait;
  };
  // With another subnet to come, the wait is timeout1. After the last subnet, the wait is timeout2
  // cut down to whole seconds: 5000 gives 5000, 1500 gives 1000, and 999 gives 0. A negative
  // timeout gives no wait.
  const std::vector<Case> cases = {
      {true, 500, 5000, milliseconds(500)},   {false, 500, 5000, milliseconds(5000)},
      {false, 500, 1500, milliseconds(1000)}, {false, 500, 999, milliseconds(0)},
      {true, -5, 5000, milliseconds(0)},      {false, 500, -2000, milliseconds(0)},
  };
  for (const Case& c : cases) {
    // The streamed timeouts show which case failed.
    EXPECT_EQ(ReplyWait(c.another, c.timeout1, c.timeout2), c.wait) << c.timeout1 << " " << c.timeout2;
  }
}

}  // namespace
