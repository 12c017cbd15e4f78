// The PXE proxy on a server with two boot networks: a client on each, in a
// network namespace of its own behind a veth pair, and each reply leaving by
// the network its request came in on, from the server's address there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "services/pxeproxy/tests/proxy_replies.h"
#include "services/pxeproxy/tests/proxy_run.h"
#include "testing/temp_root.h"

namespace {

using namespace dhcp_test;
using tolmira::net::testing::NetworkNamespace;

// The server is .1 and the client .2 of 10.9.<network>.0/24.
struct BootNetwork {
  std::string name;
  std::uint32_t network = 0;

  std::uint32_t Address(std::uint32_t host) const { return 0x0A090000 | (network << 8) | host; }
  std::string Text(std::uint32_t host) const { return "10.9." + std::to_string(network) + "." + std::to_string(host); }
};

class PxeProxyTwoNetworks : public ::testing::Test {
 protected:
  PxeProxyTwoNetworks() {
    SetAddressesAndMenu();
    Join(left_, leftClientNs_);
    Join(right_, rightClientNs_);
  }

  void Join(const BootNetwork& network, const NetworkNamespace& clientNs) {
    const std::string client = network.name + "-client";
    server_.run({"/usr/sbin/ip", "link", "add", network.name, "type", "veth", "peer", "name", client, "netns",
                 clientNs.name()});
    server_.run({"/usr/sbin/ip", "addr", "add", network.Text(1) + "/24", "dev", network.name});
    server_.run({"/usr/sbin/ip", "link", "set", network.name, "up"});
    clientNs.run({"/usr/sbin/ip", "addr", "add", network.Text(2) + "/24", "dev", client});
    clientNs.run({"/usr/sbin/ip", "link", "set", client, "up"});
  }

  static std::unique_ptr<PxeTestClient> ClientIn(const NetworkNamespace& clientNs) {
    return clientNs.inside([] { return std::make_unique<PxeTestClient>(); });
  }

  // A client on each network boots; every reply it gets is its own and comes
  // from the server's address on its network.
  void ExpectEachClientAnsweredOnItsNetwork() {
    const auto left = ClientIn(leftClientNs_);
    const auto right = ClientIn(rightClientNs_);
    RunProxyInside(server_, database_, [&](const PxeTestClient&, PxeProxy&) {
      Boot(*left, left_, 0x3100);
      Boot(*right, right_, 0x3200);
      for (const PxeTestClient* client : {left.get(), right.get()}) {
        EXPECT_FALSE(client->ReceiveReply(tolmira::net::Milliseconds(300))) << "a reply of the other network";
      }
    });
  }

  // A discovery broadcast on the client's network and a boot-server request,
  // neither with a client address, so that every reply is a broadcast.
  static void Boot(const PxeTestClient& client, const BootNetwork& network, std::uint32_t xid) {
    client.Send(network.Address(255), kDhcpServerPort, Discover({.xid = xid}));
    ExpectFrom(client, network, DHCPOFFER, xid, kProxyAddress, "bstrap.0");
    ExpectFrom(client, network, DHCPACK, xid, kProxyAddress, "bstrap.0");
    client.Send(network.Address(1), kBootServerPort, BootServerRequest(42424, 0, {.xid = xid + 1}));
    ExpectFrom(client, network, DHCPACK, xid + 1, kBootServerAddress, "linux.0");
  }

  static void ExpectFrom(const PxeTestClient& client, const BootNetwork& network, std::uint8_t type,
                         std::uint32_t xid, std::uint32_t server, const std::string& file) {
    const auto reply = client.ReceiveReply(tolmira::net::Milliseconds(20000));
    ASSERT_TRUE(reply.has_value()) << "no reply on " << network.name;
    EXPECT_EQ(reply->source, network.Address(1)) << network.name;
    ExpectReply(reply->packet, type, xid, server, file);
  }

  const BootNetwork left_{"left", 1};
  const BootNetwork right_{"right", 2};
  tolmira::testing::TempRoot root_;
  NetworkNamespace server_;
  NetworkNamespace leftClientNs_;
  NetworkNamespace rightClientNs_;
  ProxyDatabase database_{root_.path() / "db.ini"};
};

TEST_F(PxeProxyTwoNetworks, WithoutADefaultRouteEachNetworkIsAnswered) { ExpectEachClientAnsweredOnItsNetwork(); }

TEST_F(PxeProxyTwoNetworks, ADefaultRouteByOneNetworkDoesNotCarryTheOthersReplies) {
  server_.run({"/usr/sbin/ip", "route", "add", "default", "dev", left_.name});
  ExpectEachClientAnsweredOnItsNetwork();
}

}  // namespace
