#include "platform/tftp/read_transfer.h"

#include <algorithm>
#include <chrono>

namespace tolmira::tftp {

namespace {

using Clock = std::chrono::steady_clock;
constexpr tolmira::net::Milliseconds kStopStep{200};
constexpr std::size_t kReceiveBuffer = 65536 + 4;

}  // namespace

ReadTransfer::ReadTransfer(tolmira::net::UdpSocket socket, Peer peer, TransferContent content,
                           TransferSettings settings, const std::atomic<bool>& stop)
    : socket_(std::move(socket)),
      peer_(peer),
      content_(std::move(content)),
      settings_(std::move(settings)),
      stop_(stop),
      buffer_(kReceiveBuffer) {}

bool ReadTransfer::send(const Bytes& packet) {
  if (socket_.send_to(peer_.address, peer_.port, packet) == 0) return true;
  failure_ = TransferOutcome::sendFailed;
  return false;
}

bool ReadTransfer::sendBlock(std::uint64_t block) {
  std::vector<std::uint8_t> payload(settings_.blockSize);
  payload.resize(content_.read((block - 1) * settings_.blockSize, payload));
  return send(EncodeData(static_cast<std::uint16_t>(block), payload));
}

ReadTransfer::Wait ReadTransfer::awaitAck(std::uint64_t low, std::uint64_t high, std::uint64_t& acknowledged) {
  const auto deadline = std::min<Clock::time_point>(Clock::now() + settings_.timeout, end_);
  while (!stop_.load()) {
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
      return Wait::acknowledged;
    }
    // A repeated acknowledgement of what was already acknowledged: ignored,
    // so that duplicates never double the traffic.
  }
  failure_ = TransferOutcome::stopped;
  return Wait::failed;
}

TransferOutcome ReadTransfer::run() {
  end_ = Clock::now() + settings_.lifetime;
  const std::uint64_t lastBlock = content_.size() / settings_.blockSize + 1;
  std::uint64_t acknowledged = 0;
  if (!settings_.accepted.empty()) {
    const Bytes oack = EncodeOack(settings_.accepted);
    for (int tries = 0;; ++tries) {
      if (tries > kMaxRetransmits) return TransferOutcome::timedOut;
      if (!send(oack)) return failure_;
      // ACK 0 acknowledges the options: counted from 0xFFFF, 0 is the next
      // block number.
      std::uint64_t ignored = 0;
      const Wait wait = awaitAck(0xFFFF, 0x10000, ignored);
      if (wait == Wait::failed) return failure_;
      if (wait == Wait::acknowledged) break;
    }
  }
  int retransmits = 0;
  while (acknowledged < lastBlock) {
    const std::uint64_t end = std::min(acknowledged + settings_.windowSize, lastBlock);
    for (std::uint64_t block = acknowledged + 1; block <= end; ++block) {
      if (!sendBlock(block)) return failure_;
    }
    const Wait wait = awaitAck(acknowledged, end, acknowledged);
    if (wait == Wait::failed) return failure_;
    if (wait == Wait::again && ++retransmits > kMaxRetransmits) return TransferOutcome::timedOut;
    if (wait == Wait::acknowledged) retransmits = 0;
  }
  return TransferOutcome::completed;
}

}  // namespace tolmira::tftp
