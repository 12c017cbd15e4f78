/*
 * Checks the UDP socket: sources and ports of received datagrams, timeouts and interruption,
 * batches of datagrams joined from two parts, port sharing, arrival reports, and sending a
 * broadcast out of a chosen interface. The last fixture builds two network namespaces joined by a
 * veth pair. Each side's socket work runs inside its own namespace, so a broadcast must cross the
 * pair to be received.
 */
#include "platform/net/socket/udp.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/net/address.h"
#include "testing/netns/network_namespace.h"

namespace tolmira::net {
namespace {

TEST(Udp, DatagramArrivesWithItsSource) {
  UdpSocket receiver;
  ASSERT_TRUE(receiver.valid());
  ASSERT_EQ(receiver.bind(kLoopback, 0), 0);
  UdpSocket sender;
  ASSERT_EQ(sender.set_broadcast(true), 0);
  const std::uint8_t message[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(sender.send_to(kLoopback, receiver.port(), message), 0);

  std::uint8_t buffer[576];
  const Datagram datagram = receiver.receive_from(buffer, Milliseconds(30000), nullptr);
  ASSERT_TRUE(datagram.result.ok());
  EXPECT_EQ(datagram.result.bytes, sizeof message);
  EXPECT_EQ(datagram.source, kLoopback);
  EXPECT_EQ(datagram.source_port, sender.port());
  EXPECT_EQ(buffer[4], 5);
}

TEST(Udp, ReceiveEndsOnTimeoutOrStop) {
  UdpSocket receiver;
  ASSERT_EQ(receiver.bind(kLoopback, 0), 0);
  std::uint8_t buffer[16];
  // With no datagram waiting, a 20 ms wait ends as timeout, and a stop signalled in advance ends
  // the next wait as interrupted instead of lasting 30 seconds.
  EXPECT_EQ(receiver.receive_from(buffer, Milliseconds(20), nullptr).result.status, IoStatus::timeout);
  Interrupter stop;
  stop.interrupt();
  EXPECT_EQ(receiver.receive_from(buffer, Milliseconds(30000), &stop).result.status, IoStatus::interrupted);
}

TEST(Udp, ABatchArrivesInOrderEachDatagramJoinedFromItsParts) {
  UdpSocket receiver;
  ASSERT_EQ(receiver.bind(kLoopback, 0), 0);
  UdpSocket sender;
  constexpr std::size_t kCount = 100;
  std::vector<std::uint8_t> heads(kCount);
  const std::vector<std::uint8_t> body(300, 7);
  std::vector<UdpSocket::Parts> datagrams;
  for (std::size_t i = 0; i < kCount; ++i) {
    heads[i] = static_cast<std::uint8_t>(i);
    // Datagram i is one head byte equal to i followed by the first i bytes of body, so its length
    // is 1 + i: 1 byte for the first, 100 for the last.
    datagrams.push_back({std::span(heads).subspan(i, 1), std::span(body).first(i)});
  }
  ASSERT_EQ(sender.send_batch_to(kLoopback, receiver.port(), datagrams, Milliseconds(30000)), 0);

  std::uint8_t buffer[576];
  for (std::size_t i = 0; i < kCount; ++i) {
    const Datagram datagram = receiver.receive_from(buffer, Milliseconds(30000), nullptr);
    ASSERT_TRUE(datagram.result.ok());
    // Length and head are checked for every datagram, so each must arrive whole and in the order
    // sent.
    ASSERT_EQ(datagram.result.bytes, 1 + i);
    EXPECT_EQ(buffer[0], i);
    if (i > 0) {
      // buffer[i] is the last body byte of datagram i, so this shows the second part follows the
      // first.
      EXPECT_EQ(buffer[i], 7);
    }
  }
}

TEST(Udp, SocketsThatAllowItShareAPort) {
  UdpSocket first;
  ASSERT_EQ(first.set_reuse_address(true), 0);
  // Port 0 lets the system pick a port; a second socket with reuse on may then bind it, but one
  // without reuse is refused.
  ASSERT_EQ(first.bind(kAnyAddress, 0), 0);
  UdpSocket second;
  ASSERT_EQ(second.set_reuse_address(true), 0);
  EXPECT_EQ(second.bind(kAnyAddress, first.port()), 0);
  UdpSocket unwilling;
  EXPECT_NE(unwilling.bind(kAnyAddress, first.port()), 0);
}

TEST(Udp, ArrivalIsReportedOnlyWhenAsked) {
  UdpSocket reporting;
  ASSERT_EQ(reporting.set_report_arrival(true), 0);
  ASSERT_EQ(reporting.bind(kAnyAddress, 0), 0);
  UdpSocket silent;
  ASSERT_EQ(silent.bind(kAnyAddress, 0), 0);
  UdpSocket sender;
  const std::uint8_t message[] = {7};
  ASSERT_EQ(sender.send_to(kLoopback, reporting.port(), message), 0);
  ASSERT_EQ(sender.send_to(kLoopback, silent.port(), message), 0);

  std::uint8_t buffer[16];
  const Datagram reported = reporting.receive_from(buffer, Milliseconds(30000), nullptr);
  ASSERT_TRUE(reported.result.ok());
  // The interface is lo's, since the datagram was sent to a loopback address.
  EXPECT_EQ(reported.arrival.interface_index, static_cast<int>(::if_nametoindex("lo")));
  EXPECT_EQ(reported.arrival.local_address, kLoopback);
  const Datagram unreported = silent.receive_from(buffer, Milliseconds(30000), nullptr);
  ASSERT_TRUE(unreported.result.ok());
  // The socket that did not ask leaves both arrival fields zero.
  EXPECT_EQ(unreported.arrival.interface_index, 0);
  EXPECT_EQ(unreported.arrival.local_address, 0u);
}

// Two namespaces joined by a veth pair, 10.9.0.1 on "near" and 10.9.0.2 on
// "far", neither with a default route.
class UdpWithoutDefaultRoute : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kNear = 0x0A090001;
  static constexpr std::uint32_t kFar = 0x0A090002;
  static constexpr std::uint32_t kBroadcast = 0xFFFFFFFF;

  UdpWithoutDefaultRoute() {
    // The veth pair is made in near_ with its far end moved into far_, so each namespace holds one
    // end.
    near_.run({"/usr/sbin/ip", "link", "add", "near", "type", "veth", "peer", "name", "far", "netns", far_.name()});
    near_.run({"/usr/sbin/ip", "addr", "add", "10.9.0.1/24", "dev", "near"});
    near_.run({"/usr/sbin/ip", "link", "set", "near", "up"});
    far_.run({"/usr/sbin/ip", "addr", "add", "10.9.0.2/24", "dev", "far"});
    far_.run({"/usr/sbin/ip", "link", "set", "far", "up"});
  }

  // Both namespaces are built before the constructor body runs and are deleted when the fixture is
  // destroyed.
  testing::NetworkNamespace near_;
  testing::NetworkNamespace far_;
};

TEST_F(UdpWithoutDefaultRoute, ABroadcastLeavesByTheInterfaceItIsSentOutOf) {
  // The receiver is made and bound inside far_ and then moved out; it keeps receiving there after
  // the lambda returns.
  UdpSocket receiver = far_.inside([] {
    UdpSocket socket;
    socket.set_report_arrival(true);
    socket.bind(kAnyAddress, 6767);
    return socket;
  });
  const int farIndex = far_.inside([] { return static_cast<int>(::if_nametoindex("far")); });
  const std::uint8_t message[] = {1, 2, 3};
  const auto sent = near_.inside([&] {
    UdpSocket sender;
    sender.set_broadcast(true);
    // With no default route, the plain broadcast has no way out and fails with ENETUNREACH.
    const int plain = sender.send_to(kBroadcast, 6767, message);
    // Naming near's interface and address sends the broadcast over the pair instead.
    const int routed =
        sender.send_to(kBroadcast, 6767, message, {static_cast<int>(::if_nametoindex("near")), kNear});
    return std::vector<int>{plain, routed};
  });
  EXPECT_EQ(sent[0], ENETUNREACH);
  EXPECT_EQ(sent[1], 0);

  std::uint8_t buffer[16];
  const Datagram datagram = receiver.receive_from(buffer, Milliseconds(30000), nullptr);
  ASSERT_TRUE(datagram.result.ok());
  EXPECT_EQ(datagram.result.bytes, sizeof message);
  // The datagram comes from near's address, and the arrival report names far's interface and far's
  // address.
  EXPECT_EQ(datagram.source, kNear);
  EXPECT_EQ(datagram.arrival.interface_index, farIndex);
  EXPECT_EQ(datagram.arrival.local_address, kFar);
}

}  // namespace
}  // namespace tolmira::net
