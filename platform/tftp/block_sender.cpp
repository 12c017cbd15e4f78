#include "platform/tftp/block_sender.h"

#include <algorithm>

#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

namespace {

// Blocks are read and sent in pieces of about this size (one block at
// least): few system calls per window, and a small buffer per transfer.
constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::size_t kHeaderSize = 4;

}  // namespace

BlockSender::BlockSender(TransferContent& content, std::size_t blockSize)
    : content_(content),
      blockSize_(blockSize),
      blocksPerPiece_(std::max<std::size_t>(1, kPieceSize / blockSize)),
      piece_(blocksPerPiece_ * blockSize),
      headers_(blocksPerPiece_ * kHeaderSize) {
  datagrams_.reserve(blocksPerPiece_);
}

int BlockSender::send(const tolmira::net::UdpSocket& socket, std::uint32_t address, std::uint16_t port,
                      std::uint64_t first, std::uint64_t last, tolmira::net::Milliseconds wait) {
  for (std::uint64_t block = first; block <= last && !(lastBlock_ && block > *lastBlock_);) {
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(last - block + 1, blocksPerPiece_));
    const std::size_t got = content_.read((block - 1) * blockSize_, std::span(piece_).first(count * blockSize_));
    if (got < count * blockSize_) {
      lastBlock_ = block + got / blockSize_;
      count = static_cast<std::size_t>(*lastBlock_ - block + 1);
    }
    datagrams_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* header = &headers_[i * kHeaderSize];
      const auto number = static_cast<std::uint16_t>(block + i);
      header[0] = 0;
      header[1] = static_cast<std::uint8_t>(Opcode::data);
      header[2] = static_cast<std::uint8_t>(number >> 8);
      header[3] = static_cast<std::uint8_t>(number & 0xFF);
      const std::size_t start = i * blockSize_;
      const std::size_t length = std::min(blockSize_, got - std::min(got, start));
      datagrams_.push_back({std::span(headers_).subspan(i * kHeaderSize, kHeaderSize),
                            std::span(piece_).subspan(start, length)});
    }
    if (const int error = socket.send_batch_to(address, port, datagrams_, wait)) return error;
    block += count;
  }
  return 0;
}

}  // namespace tolmira::tftp
