#include "platform/tftp/read_transfer.h"

#include <algorithm>

namespace tolmira::tftp {

namespace {

// A transfer with a window sends part of the next one ahead only while what
// it has in flight stays within these: a client's default receive buffer
// (about 200 KiB, each datagram counted with its overhead) takes that much
// without loss.
constexpr std::uint64_t kAheadBytes = 64 * 1024;
constexpr std::uint64_t kAheadPackets = 48;
// Lock-step transfers with blocks up to this size read their next block
// ahead: 4,096 of them hold 32 MiB at most for it. A larger block costs its
// read less beside its sending.
constexpr std::size_t kMostReadAhead = 8192;

// Blocks sent ahead of the last acknowledged one: one window, and with a
// window of several blocks part or all of the next one as well, so that the
// link is kept busy while the acknowledgement travels.
std::uint64_t BlocksAhead(std::uint64_t window, std::uint64_t blockSize) {
  if (window == 1) return 1;
  return std::max(window, std::min({2 * window, kAheadBytes / blockSize, kAheadPackets}));
}

}  // namespace

ReadTransfer::ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content,
                           TransferSettings settings, SlotClock::time_point now)
    : socket_(std::move(socket)),
      peer_(peer),
      content_(std::move(content)),
      settings_(std::move(settings)),
      ahead_(BlocksAhead(settings_.windowSize, settings_.blockSize)),
      end_(now + settings_.lifetime),
      silentFrom_(now + std::min<SlotClock::duration>(settings_.timeout, kDefaultTimeout)),
      deadline_(now),
      optionsPending_(!settings_.accepted.empty()) {}

ReadTransfer::Ended ReadTransfer::start(BlockSender& sender, SlotClock::time_point now) {
  return optionsPending_ ? sendOptions(now) : sendBlocks(sender, now);
}

ReadTransfer::Ended ReadTransfer::sendOptions(SlotClock::time_point now) {
  deadline_ = std::min(now + settings_.timeout, end_);
  if (socket_.send_to(peer_.address, peer_.port, EncodeOack(settings_.accepted)) != 0) {
    return TransferOutcome::sendFailed;
  }
  return std::nullopt;
}

ReadTransfer::Ended ReadTransfer::sendBlocks(BlockSender& sender, SlotClock::time_point now) {
  if (lastBlock_ && acknowledged_ >= *lastBlock_) return TransferOutcome::completed;
  deadline_ = std::min(now + settings_.timeout, end_);
  std::uint64_t limit = acknowledged_ + (resending_ ? settings_.windowSize : ahead_);
  if (lastBlock_) limit = std::min(limit, *lastBlock_);
  waitsForRoom_ = false;
  if (sent_ >= limit) return std::nullopt;
  const BlockSender::Sent sent =
      nextNumber_ == sent_ + 1
          ? sender.sendRead(socket_, peer_.address, peer_.port, nextNumber_, next_)
          : sender.send(content_, settings_.blockSize, lastBlock_, socket_, peer_.address, peer_.port, sent_ + 1,
                        limit);
  sent_ = sent.through;
  if (sent.error != 0) return TransferOutcome::sendFailed;
  waitsForRoom_ = sent.full;
  if (settings_.windowSize == 1 && settings_.blockSize <= kMostReadAhead && !waitsForRoom_) readNext();
  return std::nullopt;
}

void ReadTransfer::readNext() {
  const std::uint64_t number = sent_ + 1;
  if (nextNumber_ == number || (lastBlock_ && number > *lastBlock_)) return;
  next_.resize(settings_.blockSize);
  const std::size_t got = content_.read(sent_ * settings_.blockSize, next_);
  next_.resize(got);
  nextNumber_ = number;
  if (got < settings_.blockSize) lastBlock_ = number;
}

void ReadTransfer::answeredAt(SlotClock::time_point now) {
  ++answers_;
  retransmits_ = 0;
  resending_ = false;
  deadline_ = std::min(now + settings_.timeout, end_);
}

ReadTransfer::Ended ReadTransfer::received(std::span<const std::uint8_t> packet, Peer source, BlockSender& sender,
                                           SlotClock::time_point now) {
  if (source != peer_) {
    socket_.send_to(source.address, source.port, EncodeError(kUnknownTransferId, "Unknown transfer ID"));
    return std::nullopt;
  }
  if (DecodeError(packet)) return TransferOutcome::peerError;
  const auto ack = DecodeAck(packet);
  if (!ack) return std::nullopt;
  if (optionsPending_) {
    // ACK 0 acknowledges the options.
    if (ack->block != 0) return std::nullopt;
    optionsPending_ = false;
    answeredAt(now);
    return sendBlocks(sender, now);
  }
  // The 64-bit block that this 16-bit number names, counted from the last
  // acknowledged one. A repeated acknowledgement of what was already
  // acknowledged is ignored, so that duplicates never double the traffic.
  const std::uint64_t block =
      acknowledged_ + static_cast<std::uint16_t>(ack->block - static_cast<std::uint16_t>(acknowledged_));
  if (block <= acknowledged_ || block > sent_) return std::nullopt;
  const std::uint64_t before = acknowledged_;
  acknowledged_ = block;
  answeredAt(now);
  content_.release(acknowledged_ * settings_.blockSize);
  // An acknowledgement short of a whole window tells of a lost block: the
  // next window starts after it.
  if (acknowledged_ != before + settings_.windowSize) sent_ = acknowledged_;
  return sendBlocks(sender, now);
}

ReadTransfer::Ended ReadTransfer::writable(BlockSender& sender, SlotClock::time_point now) {
  return waitsForRoom_ ? sendBlocks(sender, now) : std::nullopt;
}

ReadTransfer::Ended ReadTransfer::expired(BlockSender& sender, SlotClock::time_point now) {
  if (now < deadline_) return std::nullopt;
  if (now >= end_ || ++retransmits_ > kMaxRetransmits) return TransferOutcome::timedOut;
  if (optionsPending_) return sendOptions(now);
  sent_ = acknowledged_;
  resending_ = true;
  return sendBlocks(sender, now);
}

}  // namespace tolmira::tftp
