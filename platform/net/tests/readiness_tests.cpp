// Waiting on several sockets at once: the keys of the sockets that can be
// read, and of those watched for writing.
#include "platform/net/socket/readiness.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/udp.h"

namespace tolmira::net {
namespace {

TEST(Readiness, TellsTheKeysOfReadableAndWritableSockets) {
  Readiness readiness;
  ASSERT_TRUE(readiness.valid());
  std::array<UdpSocket, 3> sockets;
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    ASSERT_EQ(sockets[i].bind(kLoopback, 0), 0);
    ASSERT_EQ(readiness.add(sockets[i].socket(), 10 + i, false), 0);
  }
  std::array<Readiness::Event, 8> events;
  EXPECT_EQ(readiness.wait(events, Milliseconds(0)), 0);

  // Two datagrams, sent in one batch, to the second socket.
  UdpSocket sender;
  const std::vector<std::uint8_t> head{1};
  const std::vector<std::uint8_t> body{2, 3};
  const std::vector<UdpSocket::Parts> datagrams(2, UdpSocket::Parts{head, body});
  const IoResult sent = sender.send_batch_now(kLoopback, sockets[1].port(), datagrams);
  EXPECT_TRUE(sent.ok());
  EXPECT_EQ(sent.bytes, 2u);
  ASSERT_EQ(readiness.wait(events, Milliseconds(30000)), 1);
  EXPECT_EQ(events[0].key, 11u);
  EXPECT_TRUE(events[0].readable);
  EXPECT_FALSE(events[0].writable);

  // Watched for writing too, the third is ready at once; watched no more,
  // the second is not told.
  ASSERT_EQ(readiness.change(sockets[2].socket(), 12, true), 0);
  readiness.remove(sockets[1].socket());
  ASSERT_EQ(readiness.wait(events, Milliseconds(30000)), 1);
  EXPECT_EQ(events[0].key, 12u);
  EXPECT_FALSE(events[0].readable);
  EXPECT_TRUE(events[0].writable);
}

}  // namespace
}  // namespace tolmira::net
