/*
 * Checks TCP over loopback: moving whole buffers, ends caused by the peer closing, timeouts,
 * interruption, refused connections, busy ports, and discarding received data. LoopbackPair
 * listens on a port the system picks, connects a client and keeps the accepted socket, so each
 * test starts with one connected pair. Blocking calls take a time limit and an optional
 * Interrupter, and tests pass null where no interruption is wanted.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"

namespace tolmira::net {
namespace {

constexpr Milliseconds kLong{30000};

struct LoopbackPair {
  // Port 0 lets the system choose a free port, which port() reads back.
  TcpListener listener{kLoopback, 0, 4};
  Socket client = make_tcp_socket();
  Socket server;

  LoopbackPair() {
    EXPECT_TRUE(listener.valid());
    EXPECT_TRUE(connect_tcp(client, kLoopback, listener.port(), kLong, nullptr).ok());
    Connection accepted = listener.accept(kLong, nullptr);
    EXPECT_TRUE(accepted.result.ok());
    EXPECT_EQ(accepted.peer, kLoopback);
    server = std::move(accepted.socket);
  }
};

std::vector<std::uint8_t> bytes(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  // i * 7 wraps modulo 256, giving a varied pattern so a lost or misplaced byte changes the
  // comparison.
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  return data;
}

TEST(Tcp, SendAllAndReceiveExactlyMoveEveryByte) {
  LoopbackPair pair;
  const auto sent = bytes(200000);
  // The sending runs on its own thread because 200000 bytes may exceed what the socket buffers
  // hold, and send_all would then block until the receiver drains them.
  std::thread sender([&] { EXPECT_TRUE(send_all(pair.client, sent, kLong, nullptr).ok()); });
  std::vector<std::uint8_t> received(sent.size());
  const IoResult result = receive_exactly(pair.server, received, kLong, nullptr);
  sender.join();
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.bytes, sent.size());
  EXPECT_EQ(received, sent);
}

TEST(Tcp, PeerClosingEarlyIsReportedWithTheBytesSoFar) {
  LoopbackPair pair;
  ASSERT_TRUE(send_all(pair.client, bytes(10), kLong, nullptr).ok());
  pair.client.shutdown_send();
  // Asking for 576 bytes when only 10 come before the shutdown makes receive_exactly report closed
  // along with the 10 it got.
  std::vector<std::uint8_t> received(576);
  const IoResult result = receive_exactly(pair.server, received, kLong, nullptr);
  EXPECT_EQ(result.status, IoStatus::closed);
  EXPECT_EQ(result.bytes, 10u);
}

TEST(Tcp, ReceiveWithoutDataTimesOut) {
  LoopbackPair pair;
  std::uint8_t buffer[4];
  EXPECT_EQ(receive_some(pair.server, buffer, Milliseconds(20), nullptr).status, IoStatus::timeout);
}

TEST(Tcp, InterrupterEndsAWaitAndStaysSignalled) {
  LoopbackPair pair;
  Interrupter stop;
  // interrupt may run before or during the wait; either way the receive must end as interrupted.
  std::thread stopper([&] { stop.interrupt(); });
  std::uint8_t buffer[4];
  EXPECT_EQ(receive_some(pair.server, buffer, kLong, &stop).status, IoStatus::interrupted);
  stopper.join();
  EXPECT_TRUE(stop.interrupted());
  // The Interrupter stays signalled, so a later accept that uses it ends at once.
  EXPECT_EQ(pair.listener.accept(kLong, &stop).result.status, IoStatus::interrupted);
}

TEST(Tcp, ConnectToAClosedPortIsRefused) {
  std::uint16_t port;
  {
    // The listener is destroyed at the end of the block, leaving a port with no listener, so
    // connecting to it is refused.
    TcpListener listener(kLoopback, 0, 1);
    port = listener.port();
  }
  Socket socket = make_tcp_socket();
  const IoResult result = connect_tcp(socket, kLoopback, port, kLong, nullptr);
  EXPECT_EQ(result.status, IoStatus::error);
  EXPECT_EQ(result.error, ECONNREFUSED);
}

TEST(Tcp, ListenerOnABusyPortReportsTheError) {
  TcpListener first(kLoopback, 0, 1);
  TcpListener second(kLoopback, first.port(), 1);
  EXPECT_FALSE(second.valid());
  EXPECT_EQ(second.error(), EADDRINUSE);
}

TEST(Tcp, DiscardPendingDropsWhatHasArrived) {
  LoopbackPair pair;
  ASSERT_TRUE(send_all(pair.client, bytes(100), kLong, nullptr).ok());
  std::uint8_t first[1];
  ASSERT_TRUE(receive_exactly(pair.server, first, kLong, nullptr).ok());
  // One of the 100 bytes was read, so 99 remain to discard, and a second call finds none.
  EXPECT_EQ(discard_pending(pair.server), 99u);
  EXPECT_EQ(discard_pending(pair.server), 0u);
}

}  // namespace
}  // namespace tolmira::net
