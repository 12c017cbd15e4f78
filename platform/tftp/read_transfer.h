#pragma once
// One read transfer from its own UDP port (the server's transfer id), driven
// by the server's event loop: the option acknowledgement when options were
// accepted, then the data. Without a window (RFC 1350) one block waits for
// its acknowledgement, and the next (when small) is read meanwhile; with a
// window (RFC 7440) the next window goes out while the acknowledgement of
// the one before is on its way, and an acknowledgement inside a window (a
// block was lost) starts the next window after it. Unacknowledged packets
// are sent again each time the timeout passes, at most kMaxRetransmits times
// in a row; the transfer ends, timed out, after that, or when the settings'
// lifetime has passed, whatever the client does. Each call returns the
// outcome when the transfer has ended.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/block_sender.h"
#include "platform/tftp/tftp_options.h"
#include "platform/tftp/transfer_content.h"
#include "platform/tftp/transfer_slots.h"

namespace tolmira::tftp {

// How often a packet is sent again before the transfer is given up.
inline constexpr int kMaxRetransmits = 5;

// `failed`: the system refused it memory or another resource.
// `reclaimed`: its client never answered, `overtaken`: it fell behind, and
// its place was needed either way (transfer_slots.h).
enum class TransferOutcome { completed, peerError, timedOut, stopped, reclaimed, overtaken, sendFailed, failed };

struct Peer {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;

  bool operator==(const Peer&) const = default;
};

class ReadTransfer {
 public:
  using Ended = std::optional<TransferOutcome>;

  ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content, TransferSettings settings,
               SlotClock::time_point now);

  const tolmira::net::UdpSocket& socket() const { return socket_; }
  const Peer& peer() const { return peer_; }

  // Sends the option acknowledgement or the first blocks.
  Ended start(BlockSender& sender, SlotClock::time_point now);
  // A datagram from `source` came to the transfer's port.
  Ended received(std::span<const std::uint8_t> packet, Peer source, BlockSender& sender, SlotClock::time_point now);
  // The send buffer has room again.
  Ended writable(BlockSender& sender, SlotClock::time_point now);
  // Sends again, or ends, when the deadline has passed; nothing before.
  Ended expired(BlockSender& sender, SlotClock::time_point now);

  // When the transfer sends again or ends unless its client answers; it
  // never moves earlier.
  SlotClock::time_point deadline() const { return deadline_; }
  // Whether blocks wait for room in the send buffer.
  bool waitsForRoom() const { return waitsForRoom_; }
  // When it may give its place while its client has not answered
  // (transfer_slots.h).
  SlotClock::time_point silentFrom() const { return silentFrom_; }
  // How long it waits for an answer before it sends again.
  std::chrono::seconds timeout() const { return settings_.timeout; }
  // How many times its client has acknowledged something new: the options,
  // or blocks not acknowledged before.
  std::uint64_t answers() const { return answers_; }

 private:
  // Sends what the window allows beyond what was sent.
  Ended sendBlocks(BlockSender& sender, SlotClock::time_point now);
  Ended sendOptions(SlotClock::time_point now);
  // Lock-step: reads the block after the one just sent while the client
  // takes that one, so that its acknowledgement is answered without a read.
  void readNext();
  void answeredAt(SlotClock::time_point now);

  tolmira::net::UdpSocket socket_;
  Peer peer_;
  TransferContent content_;
  TransferSettings settings_;
  std::uint64_t ahead_;  // blocks sent beyond the last acknowledged one
  SlotClock::time_point end_;
  SlotClock::time_point silentFrom_;
  SlotClock::time_point deadline_;
  bool optionsPending_;  // the option acknowledgement awaits its acknowledgement
  std::uint64_t answers_ = 0;
  bool resending_ = false;
  bool waitsForRoom_ = false;
  int retransmits_ = 0;
  std::uint64_t acknowledged_ = 0;
  std::uint64_t sent_ = 0;
  std::optional<std::uint64_t> lastBlock_;
  std::uint64_t nextNumber_ = 0;  // the block in `next_`, 0 when none
  std::vector<std::uint8_t> next_;
};

}  // namespace tolmira::tftp
