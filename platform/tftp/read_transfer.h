#pragma once
// One read transfer from its own UDP port (the server's transfer id): the
// option acknowledgement when options were accepted, then the data in
// windows of blocks, each window sent again when its acknowledgement does
// not come within the timeout. The transfer ends, timed out, when the
// settings' lifetime has passed, whatever the client does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/socket/udp.h"
#include "platform/tftp/tftp_options.h"
#include "platform/tftp/transfer_content.h"

namespace tolmira::tftp {

// How often a packet is sent again before the transfer is given up.
inline constexpr int kMaxRetransmits = 5;

enum class TransferOutcome { completed, peerError, timedOut, stopped, sendFailed };

struct Peer {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;
};

class ReadTransfer {
 public:
  // `stop` ends the transfer between two waits of at most 200 ms.
  ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content, TransferSettings settings,
               const std::atomic<bool>& stop);

  TransferOutcome run();

 private:
  enum class Wait { acknowledged, again, failed };

  // Waits for the acknowledgement of a block between `low` and `high`
  // (64-bit block counters), moving `acknowledged` on.
  Wait awaitAck(std::uint64_t low, std::uint64_t high, std::uint64_t& acknowledged);
  bool send(const Bytes& packet);
  bool sendBlock(std::uint64_t block);

  tolmira::net::UdpSocket socket_;
  Peer peer_;
  TransferContent content_;
  TransferSettings settings_;
  const std::atomic<bool>& stop_;
  std::vector<std::uint8_t> buffer_;
  std::chrono::steady_clock::time_point end_;
  TransferOutcome failure_ = TransferOutcome::timedOut;
};

}  // namespace tolmira::tftp
