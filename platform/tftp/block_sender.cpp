/*
 * Sends the DATA packets of a read transfer from one reused buffer: send() reads up to a piece of
 * blocks, writes a four-byte header per block into headers_, lists header and payload spans in
 * datagrams_ and hands them to the socket in one batch, repeating until last, the content's end or
 * a full or failing send. sendRead() does the same for one payload already read.
 */
#include "platform/tftp/block_sender.h"

#include <algorithm>

#include "platform/tftp/tftp_options.h"
#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

namespace {

// Blocks are read and sent in pieces of about this size (one block at
// least): few system calls per window, and one buffer for every transfer.
constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::size_t kHeaderSize = 4;
// The most blocks a piece can hold for any block size of at least kMinBlockSize, and so the number
// of header slots needed.
constexpr std::size_t kMostBlocksPerPiece = kPieceSize / kMinBlockSize;

}  // namespace

// piece_ holds at least one block even when a block is bigger than kPieceSize; headers_ never
// resizes, so spans into it stay valid.
BlockSender::BlockSender() : piece_(std::max(kPieceSize, kMaxBlockSize)), headers_(kMostBlocksPerPiece * kHeaderSize) {
  datagrams_.reserve(kMostBlocksPerPiece);
}

void BlockSender::addDatagram(std::size_t index, std::uint64_t number, std::span<const std::uint8_t> payload) {
  std::uint8_t* header = &headers_[index * kHeaderSize];
  const auto low = static_cast<std::uint16_t>(number);
  header[0] = 0;
  header[1] = static_cast<std::uint8_t>(Opcode::data);
  // The number wraps to 16 bits: block 65537 goes out as 00 01.
  header[2] = static_cast<std::uint8_t>(low >> 8);
  header[3] = static_cast<std::uint8_t>(low & 0xFF);
  datagrams_.push_back({std::span(headers_).subspan(index * kHeaderSize, kHeaderSize), payload});
}

BlockSender::Sent BlockSender::sendDatagrams(const tolmira::net::UdpSocket& socket, std::uint32_t address,
                                             std::uint16_t port, std::uint64_t first) {
  const tolmira::net::IoResult result = socket.send_batch_now(address, port, datagrams_);
  // result.bytes is taken as the count of datagrams sent: first 10 and 3 sent give through 12.
  Sent sent{first + result.bytes - 1};
  if (!result.ok()) {
    sent.full = result.status == tolmira::net::IoStatus::timeout;
    sent.error = result.error;
  }
  return sent;
}

BlockSender::Sent BlockSender::send(TransferContent& content, std::size_t blockSize,
                                    std::optional<std::uint64_t>& lastBlock, const tolmira::net::UdpSocket& socket,
                                    std::uint32_t address, std::uint16_t port, std::uint64_t first,
                                    std::uint64_t last) {
  const std::size_t blocksPerPiece = std::max<std::size_t>(1, kPieceSize / blockSize);
  Sent sent{first - 1};
  for (std::uint64_t block = first; block <= last && !(lastBlock && block > *lastBlock);) {
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(last - block + 1, blocksPerPiece));
    const std::size_t got = content.read((block - 1) * blockSize, std::span(piece_).first(count * blockSize));
    if (got < count * blockSize) {
      // A short read marks the end: with 512-byte blocks, 4 asked and 1024 bytes got, lastBlock is
      // block + 2, a third block that goes out empty.
      lastBlock = block + got / blockSize;
      count = static_cast<std::size_t>(*lastBlock - block + 1);
    }
    datagrams_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t start = i * blockSize;
      addDatagram(i, block + i, std::span(piece_).subspan(start, std::min(blockSize, got - std::min(got, start))));
    }
    sent = sendDatagrams(socket, address, port, block);
    if (sent.full || sent.error != 0) return sent;
    block += count;
  }
  return sent;
}

BlockSender::Sent BlockSender::sendRead(const tolmira::net::UdpSocket& socket, std::uint32_t address,
                                        std::uint16_t port, std::uint64_t number,
                                        std::span<const std::uint8_t> payload) {
  datagrams_.clear();
  addDatagram(0, number, payload);
  return sendDatagrams(socket, address, port, number);
}

}  // namespace tolmira::tftp
