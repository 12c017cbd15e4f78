#pragma once
// A TFTP client that speaks the wire format packet by packet, for what the
// real clients cannot be made to do (window sizes, a lost acknowledgement).
#include <optional>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/tftp_packet.h"

namespace tftp_test {

struct Received {
  tolmira::tftp::Bytes packet;
  std::uint16_t port = 0;  // the server's port of this transfer
};

class TftpTestClient {
 public:
  // A client on a loopback address of its own (127.0.0.1 unless given),
  // for a server on 127.0.0.1.
  explicit TftpTestClient(std::uint16_t serverPort, std::uint32_t address = 0x7F000001) : serverPort_(serverPort) {
    socket_.bind(address, 0);
  }

  void Request(const tolmira::tftp::Request& request) const;
  void Send(std::uint16_t port, const tolmira::tftp::Bytes& packet) const;
  // The next packet; nothing when none came within `limit` (by default a
  // generous one).
  std::optional<Received> Receive(tolmira::net::Milliseconds limit = tolmira::net::Milliseconds(20000)) const;

 private:
  std::uint16_t serverPort_;
  tolmira::net::UdpSocket socket_;
};

// The loopback address 127.0.0.`last`.
constexpr std::uint32_t Loopback(std::uint32_t last) { return 0x7F000000 | last; }

// Sends `request` from `perAddress` clients on each of the addresses
// 127.0.0.`first` to 127.0.0.`last`, each from a port of its own.
std::vector<TftpTestClient> RequestFrom(std::uint16_t port, std::uint32_t first, std::uint32_t last,
                                        std::size_t perAddress, const tolmira::tftp::Request& request);

// Whether the packet is the first block of data.
bool IsFirstBlock(const std::optional<Received>& packet);

}  // namespace tftp_test
