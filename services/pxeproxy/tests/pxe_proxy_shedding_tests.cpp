// Past its pace the proxy drops a request that has waited longer than its
// patience, unanswered, rather than answer it late: a request is aged from
// when the system received it, so the time it waited in the socket counts.
// The test makes a request old by moving the proxy's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "services/pxeproxy/tests/proxy_replies.h"
#include "services/pxeproxy/tests/proxy_run.h"
#include "testing/process/eventually.h"
#include "testing/temp_root.h"

namespace {

using namespace dhcp_test;

constexpr std::uint32_t kLoopback = 0x7F000001;

TEST(PxeProxyShedding, ARequestOlderThanThePatienceIsDroppedNotAnsweredLate) {
  const tolmira::testing::TempRoot root;
  const tolmira::net::testing::NetworkNamespace netns;
  SetAddressesAndMenu();
  ProxyDatabase database(root.path() / "db.ini");
  std::atomic<bool> behind{true};
  PxeProxy::Options options = PatientProxy();
  // While `behind`, every request looks as if it had waited in the socket
  // for longer than the patience.
  options.wallClock = [&behind, patience = options.patience] {
    const auto now = PxeProxy::WallClock::now();
    return behind ? now + patience + std::chrono::minutes(1) : now;
  };
  RunProxyInside(
      netns, database,
      [&behind](const PxeTestClient& client, PxeProxy& proxy) {
        client.Send(kDhcpServerPort, Discover({.xid = 1, .ciaddr = kLoopback}));
        client.Send(kBootServerPort, BootServerRequest(42424, 0, {.xid = 2, .ciaddr = kLoopback}));
        ASSERT_TRUE(tolmira::testing::Eventually([&] { return proxy.shedRequests() == 2; }))
            << proxy.shedRequests() << " shed";
        behind = false;
        client.Send(kDhcpServerPort, Discover({.xid = 3, .ciaddr = kLoopback}));
        // The first reply is the new request's: the old ones got none.
        ExpectReply(client.Receive(), DHCPOFFER, 3, kProxyAddress, "bstrap.0");
        ExpectReply(client.Receive(), DHCPACK, 3, kProxyAddress, "bstrap.0");
        EXPECT_EQ(proxy.shedRequests(), 2u);
      },
      std::move(options));
}

}  // namespace
