// Receiving the waiting datagrams of a UDP socket several at a time, each
// with its arrival and the time the system received it.
#include "platform/net/socket/udp_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "platform/net/address.h"

namespace tolmira::net {
namespace {

using namespace std::chrono_literals;

// Whether the system stamps the datagrams as they arrive within a few
// seconds. The first socket that asks for stamps has the system switch
// stamping on a moment later; a datagram that arrived before is stamped
// when it is read. A probe that `sender` sends is stamped before its
// reading starts once stamping is on.
bool AwaitStampsOnArrival(const UdpSocket& receiver, const UdpSocket& sender) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::array<std::uint8_t, 1> buffer{};
  std::array<DatagramSlot, 1> probe;
  probe[0].buffer = buffer;
  while (std::chrono::steady_clock::now() < deadline) {
    if (sender.send_to(kLoopback, receiver.port(), buffer) != 0) return false;
    if (!wait_readable(receiver.socket(), Milliseconds(5000), nullptr).ok()) return false;
    const auto reading = std::chrono::system_clock::now();
    if (receive_waiting(receiver, probe) != 1) return false;
    if (probe[0].received < reading) return true;
  }
  return false;
}

TEST(UdpBatch, TheWaitingDatagramsArriveInOrderWithTheirReceiveTimes) {
  UdpSocket receiver;
  ASSERT_EQ(receiver.bind(kLoopback, 0), 0);
  ASSERT_EQ(receiver.set_report_arrival(true), 0);
  ASSERT_EQ(set_report_receive_time(receiver, true), 0);
  ASSERT_EQ(set_receive_buffer(receiver, 1 << 20), 0);
  UdpSocket sender;
  ASSERT_TRUE(AwaitStampsOnArrival(receiver, sender)) << "the system does not stamp datagrams as they arrive";
  constexpr std::size_t kCount = 20;
  constexpr std::size_t kBuffer = 16;
  const auto before = std::chrono::system_clock::now();
  for (std::size_t i = 0; i < kCount; ++i) {
    // The last datagram is longer than a slot's buffer.
    const std::vector<std::uint8_t> datagram(i + 1 == kCount ? kBuffer + 4 : i % kBuffer + 1,
                                             static_cast<std::uint8_t>(i));
    ASSERT_EQ(sender.send_to(kLoopback, receiver.port(), datagram), 0);
  }
  ASSERT_TRUE(wait_readable(receiver.socket(), Milliseconds(30000), nullptr).ok());

  std::array<std::array<std::uint8_t, kBuffer>, 8> buffers{};
  std::vector<DatagramSlot> received;
  for (;;) {
    std::array<DatagramSlot, 8> slots;
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].buffer = buffers[i];
    const int count = receive_waiting(receiver, slots);
    ASSERT_GE(count, 0);
    if (count == 0) break;
    for (int i = 0; i < count; ++i) {
      DatagramSlot slot = slots[static_cast<std::size_t>(i)];
      EXPECT_EQ(slot.buffer[0], received.size() % 256) << "datagram " << received.size();
      received.push_back(slot);
    }
  }
  const auto after = std::chrono::system_clock::now();
  ASSERT_EQ(received.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const DatagramSlot& slot = received[i];
    EXPECT_EQ(slot.bytes, i + 1 == kCount ? kBuffer : i % kBuffer + 1);
    EXPECT_EQ(slot.truncated, i + 1 == kCount);
    EXPECT_EQ(slot.source, kLoopback);
    EXPECT_EQ(slot.source_port, sender.port());
    EXPECT_NE(slot.arrival.interface_index, 0);
    EXPECT_EQ(slot.arrival.local_address, kLoopback);
    EXPECT_GE(slot.received, before);
    EXPECT_LE(slot.received, after);
    if (i > 0) {
      EXPECT_GE(slot.received, received[i - 1].received);
    }
  }
}

TEST(UdpBatch, NothingWaitingIsNoDatagram) {
  UdpSocket receiver;
  ASSERT_EQ(receiver.bind(kLoopback, 0), 0);
  std::array<std::uint8_t, 16> buffer{};
  std::array<DatagramSlot, 1> slots;
  slots[0].buffer = buffer;
  EXPECT_EQ(receive_waiting(receiver, slots), 0);
}

}  // namespace
}  // namespace tolmira::net
