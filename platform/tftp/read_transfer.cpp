#include "platform/tftp/read_transfer.h"

#include <algorithm>
#include <chrono>

namespace tolmira::tftp {

namespace {

using Clock = std::chrono::steady_clock;
constexpr tolmira::net::Milliseconds kStopStep{200};
constexpr std::size_t kReceiveBuffer = 65536 + 4;
// A transfer with a window sends part of the next one ahead only while what
// it has in flight stays within these: a client's default receive buffer
// (about 200 KiB, each datagram counted with its overhead) takes that much
// without loss.
constexpr std::uint64_t kAheadBytes = 64 * 1024;
constexpr std::uint64_t kAheadPackets = 48;

// Blocks sent ahead of the last acknowledged one: one window, and with a
// window of several blocks part or all of the next one as well, so that the
// link is kept busy while the acknowledgement travels.
std::uint64_t BlocksAhead(std::uint64_t window, std::uint64_t blockSize) {
  if (window == 1) return 1;
  return std::max(window, std::min({2 * window, kAheadBytes / blockSize, kAheadPackets}));
}

}  // namespace

ReadTransfer::ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content,
                           TransferSettings settings, TransferControl& control)
    : socket_(std::move(socket)),
      peer_(peer),
      content_(std::move(content)),
      settings_(std::move(settings)),
      control_(control),
      blocks_(content_, settings_.blockSize),
      buffer_(kReceiveBuffer) {}

bool ReadTransfer::send(const Bytes& packet) {
  if (socket_.send_to(peer_.address, peer_.port, packet) == 0) return true;
  failure_ = TransferOutcome::sendFailed;
  return false;
}

bool ReadTransfer::sendBlocks(std::uint64_t first, std::uint64_t last) {
  const auto wait = std::chrono::duration_cast<tolmira::net::Milliseconds>(settings_.timeout);
  if (blocks_.send(socket_, peer_.address, peer_.port, first, last, wait) == 0) return true;
  failure_ = TransferOutcome::sendFailed;
  return false;
}

ReadTransfer::Wait ReadTransfer::awaitAck(std::uint64_t low, std::uint64_t high, std::uint64_t& acknowledged) {
  const auto deadline = std::min<Clock::time_point>(Clock::now() + settings_.timeout, end_);
  while (!control_.serverStop.load() && !control_.reclaimed.load()) {
    const auto left = std::chrono::duration_cast<tolmira::net::Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 && deadline == end_) {
      failure_ = TransferOutcome::timedOut;
      return Wait::failed;
    }
    if (left.count() <= 0) return Wait::again;
    const auto datagram = socket_.receive_from(buffer_, std::min(left, kStopStep), nullptr);
    if (datagram.result.status == tolmira::net::IoStatus::timeout) continue;
    if (!datagram.result.ok()) {
      failure_ = TransferOutcome::sendFailed;
      return Wait::failed;
    }
    const std::span<const std::uint8_t> packet(buffer_.data(), datagram.result.bytes);
    if (datagram.source != peer_.address || datagram.source_port != peer_.port) {
      socket_.send_to(datagram.source, datagram.source_port, EncodeError(kUnknownTransferId, "Unknown transfer ID"));
      continue;
    }
    if (DecodeError(packet)) {
      failure_ = TransferOutcome::peerError;
      return Wait::failed;
    }
    const auto ack = DecodeAck(packet);
    if (!ack) continue;
    // The 64-bit block that this 16-bit number names, counted from `low`.
    const std::uint64_t block = low + static_cast<std::uint16_t>(ack->block - static_cast<std::uint16_t>(low));
    if (block > low && block <= high) {
      acknowledged = block;
      control_.moves.moved(Clock::now());
      return Wait::acknowledged;
    }
    // A repeated acknowledgement of what was already acknowledged: ignored,
    // so that duplicates never double the traffic.
  }
  failure_ = control_.reclaimed.load() ? TransferOutcome::reclaimed : TransferOutcome::stopped;
  return Wait::failed;
}

bool ReadTransfer::sendOptions() {
  const Bytes oack = EncodeOack(settings_.accepted);
  for (int tries = 0;; ++tries) {
    if (tries > kMaxRetransmits) {
      failure_ = TransferOutcome::timedOut;
      return false;
    }
    if (!send(oack)) return false;
    // ACK 0 acknowledges the options: counted from 0xFFFF, 0 is the next
    // block number.
    std::uint64_t ignored = 0;
    const Wait wait = awaitAck(0xFFFF, 0x10000, ignored);
    if (wait == Wait::failed) return false;
    if (wait == Wait::acknowledged) return true;
  }
}

TransferOutcome ReadTransfer::run() {
  end_ = Clock::now() + settings_.lifetime;
  if (!settings_.accepted.empty() && !sendOptions()) return failure_;
  const std::uint64_t window = settings_.windowSize;
  const std::uint64_t ahead = BlocksAhead(window, settings_.blockSize);
  std::uint64_t acknowledged = 0;
  std::uint64_t sent = 0;
  bool resending = false;
  int retransmits = 0;
  for (;;) {
    if (blocks_.lastBlock() && acknowledged >= *blocks_.lastBlock()) return TransferOutcome::completed;
    std::uint64_t limit = acknowledged + (resending ? window : ahead);
    if (blocks_.lastBlock()) limit = std::min(limit, *blocks_.lastBlock());
    if (sent < limit) {
      if (!sendBlocks(sent + 1, limit)) return failure_;
      sent = blocks_.lastBlock() ? std::min(limit, *blocks_.lastBlock()) : limit;
    }
    const std::uint64_t before = acknowledged;
    const Wait wait = awaitAck(acknowledged, sent, acknowledged);
    if (wait == Wait::failed) return failure_;
    if (wait == Wait::again) {
      if (++retransmits > kMaxRetransmits) return TransferOutcome::timedOut;
      sent = acknowledged;
      resending = true;
      continue;
    }
    retransmits = 0;
    resending = false;
    content_.release(acknowledged * settings_.blockSize);
    // An acknowledgement short of a whole window tells of a lost block: the
    // next window starts after it.
    if (acknowledged != before + window) sent = acknowledged;
  }
}

}  // namespace tolmira::tftp
