#include "platform/net/socket/udp.h"

#include <gtest/gtest.h>

#include "platform/net/address.h"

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
  EXPECT_EQ(receiver.receive_from(buffer, Milliseconds(20), nullptr).result.status, IoStatus::timeout);
  Interrupter stop;
  stop.interrupt();
  EXPECT_EQ(receiver.receive_from(buffer, Milliseconds(30000), &stop).result.status, IoStatus::interrupted);
}

TEST(Udp, SocketsThatAllowItShareAPort) {
  UdpSocket first;
  ASSERT_EQ(first.set_reuse_address(true), 0);
  ASSERT_EQ(first.bind(kAnyAddress, 0), 0);
  UdpSocket second;
  ASSERT_EQ(second.set_reuse_address(true), 0);
  EXPECT_EQ(second.bind(kAnyAddress, first.port()), 0);
  UdpSocket unwilling;
  EXPECT_NE(unwilling.bind(kAnyAddress, first.port()), 0);
}

}  // namespace
}  // namespace tolmira::net
