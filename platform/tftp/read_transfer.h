#pragma once
// One read transfer from its own UDP port (the server's transfer id): the
// option acknowledgement when options were accepted, then the data. Without
// a window (RFC 1350) one block waits for its acknowledgement; with a window
// (RFC 7440) the next window goes out while the acknowledgement of the one
// before is on its way, and an acknowledgement inside a window (a block was
// lost) starts the next window after it. Unacknowledged blocks are sent again
// when the timeout passes. The transfer ends, timed out, when the settings'
// lifetime has passed, whatever the client does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/socket/udp.h"
#include "platform/tftp/block_sender.h"
#include "platform/tftp/tftp_options.h"
#include "platform/tftp/transfer_content.h"
#include "platform/tftp/transfer_moves.h"

namespace tolmira::tftp {

// How often a packet is sent again before the transfer is given up.
inline constexpr int kMaxRetransmits = 5;

enum class TransferOutcome { completed, peerError, timedOut, stopped, reclaimed, sendFailed };

struct Peer {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;
};

// What a transfer's thread shares with the server.
struct TransferControl {
  TransferControl(const std::atomic<bool>& serverStop, SlotClock::time_point start, SlotClock::duration silence)
      : serverStop(serverStop), moves(start, silence) {}

  const std::atomic<bool>& serverStop;
  std::atomic<bool> reclaimed{false};  // set by the server: the transfer is to end
  TransferMoves moves;                 // noted by the transfer: its client's acknowledgements
  std::atomic<bool> finished{false};   // set by the transfer's thread as it ends
};

class ReadTransfer {
 public:
  // The transfer ends within 200 ms of a stop or of being reclaimed.
  ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content, TransferSettings settings,
               TransferControl& control);

  TransferOutcome run();

 private:
  enum class Wait { acknowledged, again, failed };

  // Waits for the acknowledgement of a block between `low` and `high`
  // (64-bit block counters), moving `acknowledged` on.
  Wait awaitAck(std::uint64_t low, std::uint64_t high, std::uint64_t& acknowledged);
  bool send(const Bytes& packet);
  bool sendOptions();
  bool sendBlocks(std::uint64_t first, std::uint64_t last);

  tolmira::net::UdpSocket socket_;
  Peer peer_;
  TransferContent content_;
  TransferSettings settings_;
  TransferControl& control_;
  BlockSender blocks_;
  std::vector<std::uint8_t> buffer_;
  std::chrono::steady_clock::time_point end_;
  TransferOutcome failure_ = TransferOutcome::timedOut;
};

}  // namespace tolmira::tftp
