#pragma once
// The data packets of a read transfer: consecutive blocks read from the
// content a piece of several blocks at a time and sent in one batch per
// piece, each packet's header beside its payload (no copy into a packet).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/transfer_content.h"

namespace tolmira::tftp {

class BlockSender {
 public:
  BlockSender(TransferContent& content, std::size_t blockSize);

  // Sends blocks `first` to `last` (64-bit counts from 1; each packet carries
  // the count's low 16 bits), none after the content's last block, waiting
  // at most `wait` for room in the send buffer. 0 or errno.
  int send(const tolmira::net::UdpSocket& socket, std::uint32_t address, std::uint16_t port, std::uint64_t first,
           std::uint64_t last, tolmira::net::Milliseconds wait);
  // The content's last block (shorter than a block, maybe empty), once a
  // read has reached the end.
  std::optional<std::uint64_t> lastBlock() const { return lastBlock_; }

 private:
  TransferContent& content_;
  std::size_t blockSize_;
  std::size_t blocksPerPiece_;
  std::vector<std::uint8_t> piece_;
  std::vector<std::uint8_t> headers_;
  std::vector<tolmira::net::UdpSocket::Parts> datagrams_;
  std::optional<std::uint64_t> lastBlock_;
};

}  // namespace tolmira::tftp
