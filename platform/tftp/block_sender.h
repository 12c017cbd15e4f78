#pragma once
// The data packets of read transfers: consecutive blocks read from a
// transfer's content a piece of several blocks at a time and sent in one
// batch per piece, each packet's header beside its payload (no copy into a
// packet). The server's transfers share one sender, and with it its buffers:
// a piece is sent as soon as it is read, and a block sent again is read
// again.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/transfer_content.h"

namespace tolmira::tftp {

class BlockSender {
 public:
  BlockSender();

  struct Sent {
    std::uint64_t through = 0;  // the last block sent (first - 1 when none)
    bool full = false;          // the send buffer filled before `last`
    int error = 0;              // errno
  };

  // Sends blocks `first` to `last` of `content` (64-bit counts from 1; each
  // packet carries the count's low 16 bits), none after its last block, as
  // far as the socket's send buffer takes them now. `lastBlock` learns the
  // content's last block (shorter than a block, maybe empty) when a read
  // reaches the end.
  Sent send(TransferContent& content, std::size_t blockSize, std::optional<std::uint64_t>& lastBlock,
            const tolmira::net::UdpSocket& socket, std::uint32_t address, std::uint16_t port, std::uint64_t first,
            std::uint64_t last);
  // Sends block `number`, its payload read already.
  Sent sendRead(const tolmira::net::UdpSocket& socket, std::uint32_t address, std::uint16_t port,
                std::uint64_t number, std::span<const std::uint8_t> payload);

 private:
  // Sends the datagrams of blocks `first` on; `through` counts what went.
  Sent sendDatagrams(const tolmira::net::UdpSocket& socket, std::uint32_t address, std::uint16_t port,
                     std::uint64_t first);
  void addDatagram(std::size_t index, std::uint64_t number, std::span<const std::uint8_t> payload);

  std::vector<std::uint8_t> piece_;
  std::vector<std::uint8_t> headers_;
  std::vector<tolmira::net::UdpSocket::Parts> datagrams_;
};

}  // namespace tolmira::tftp
