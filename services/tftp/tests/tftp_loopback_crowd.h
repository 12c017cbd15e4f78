#pragma once
// Many TFTP clients on many loopback addresses (127.x.y.z stand for the
// terminals of a boot network), played through a few sockets: each socket
// holds a port of its own on every loopback address, sends from the address
// of the client it plays and learns from each datagram the client it came
// to. Thousands of clients, forged or answering, so cost a test a few
// descriptors.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/tftp_packet.h"

namespace tftp_test {

struct CrowdClient {
  std::uint32_t address = 0;  // host order
  std::size_t socket = 0;     // which of the crowd's sockets, and so its port

  bool operator==(const CrowdClient&) const = default;
};

struct CrowdDatagram {
  CrowdClient to;
  std::uint16_t from = 0;  // the server's port of its transfer
  tolmira::tftp::Bytes packet;
};

class LoopbackCrowd {
 public:
  // `sockets` sockets, for a server on 127.0.0.1:`serverPort`.
  LoopbackCrowd(std::uint16_t serverPort, std::size_t sockets);

  void Request(const CrowdClient& client, const tolmira::tftp::Request& request) const;
  void Send(const CrowdClient& client, std::uint16_t port, const tolmira::tftp::Bytes& packet) const;
  // The next datagram to any client of the crowd; nothing when none came
  // within `limit`.
  std::optional<CrowdDatagram> Receive(tolmira::net::Milliseconds limit) const;

 private:
  std::uint16_t serverPort_;
  std::vector<tolmira::net::UdpSocket> sockets_;
};

// The loopback address 127.`high`.`middle`.`low` of the crowd's client number
// `n`, counted from 127.1.0.1 (and so apart from 127.0.0.x).
constexpr std::uint32_t CrowdAddress(std::uint32_t n) { return 0x7F010001 + n; }

}  // namespace tftp_test
