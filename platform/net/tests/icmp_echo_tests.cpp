// Echo exchanges on loopback addresses and inside a private network
// namespace; they need the right to open ICMP sockets.
#include "platform/net/icmp/icmp_echo.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "platform/net/address.h"
#include "testing/netns/network_namespace.h"

namespace tolmira::net {
namespace {

using std::chrono::seconds;

// Thirty-two bytes of 'E' that each echo must return unchanged.
const std::vector<std::uint8_t> kPayload(32, 'E');

TEST(IcmpEcho, LoopbackAddressesAnswerWithThePayload) {
  const IcmpEcho icmp;
  ASSERT_TRUE(icmp.valid()) << icmp.error();
  // A second address in the loopback range is asked too, and the reply's source must be whichever
  // address was asked.
  for (const std::uint32_t address : {kLoopback, kLoopback + 41}) {
    const EchoOutcome outcome = icmp.echo(address, kPayload, 127, seconds(10));
    EXPECT_EQ(outcome.error, 0);
    ASSERT_TRUE(outcome.reply) << ipv4_text(address);
    EXPECT_EQ(outcome.reply->status, EchoStatus::success);
    EXPECT_EQ(outcome.reply->source, address);
    EXPECT_EQ(outcome.reply->data, kPayload);
  }
}

TEST(IcmpEcho, ConcurrentExchangesEachGetTheirOwnAnswer) {
  std::vector<std::future<bool>> results;
  for (std::uint32_t t = 0; t < 6; ++t) {
    // Each of six threads owns its own IcmpEcho and asks its own address with a payload of its own
    // length and byte, so an answer handed to the wrong exchange fails the data or source
    // comparison.
    results.push_back(std::async(std::launch::async, [t] {
      const IcmpEcho icmp;
      const std::vector<std::uint8_t> payload(8 + t, static_cast<std::uint8_t>('a' + t));
      bool all = icmp.valid();
      for (int i = 0; all && i < 10; ++i) {
        const auto outcome = icmp.echo(kLoopback + t, payload, 64, seconds(10));
        // The loop stops at the first mismatch, and the thread returns false for it.
        all = outcome.reply && outcome.reply->data == payload && outcome.reply->source == kLoopback + t;
      }
      return all;
    }));
  }
  for (auto& result : results) EXPECT_TRUE(result.get());
}

TEST(IcmpEcho, AnAddressThatIgnoresEchoGivesNoAnswer) {
  testing::NetworkNamespace netns;
  // The kernel in the namespace is told to ignore every echo request, so the exchange must end
  // with no reply and no error.
  netns.run({"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"});
  // The socket is made and used inside the namespace so that it is under that setting, and the 300
  // ms limit keeps the wait short.
  const EchoOutcome outcome = netns.inside([] { return IcmpEcho().echo(kLoopback, kPayload, 127, Milliseconds(300)); });
  EXPECT_EQ(outcome.error, 0);
  EXPECT_FALSE(outcome.reply);
}

}  // namespace
}  // namespace tolmira::net
