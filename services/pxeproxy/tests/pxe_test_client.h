#pragma once
// A PXE client for the proxy's tests: sends requests from UDP port 68 (or
// another port) to the proxy's ports on 127.0.0.1 (or another address) and
// reads the replies, decoded.
#include <optional>
#include <vector>

#include "platform/net/socket/udp.h"
#include "services/pxeproxy/dhcp_packet.h"

namespace dhcp_test {

class PxeTestClient {
 public:
  // Binds 0.0.0.0 port `port` (inside a network namespace).
  explicit PxeTestClient(std::uint16_t port = kDhcpClientPort);

  void Send(std::uint16_t port, const std::vector<std::uint8_t>& request) const;
  void Send(std::uint32_t server, std::uint16_t port, const std::vector<std::uint8_t>& request) const;

  struct Reply {
    DhcpPacket packet;
    std::uint32_t source = 0;  // the IP source address, host order
  };
  // The next reply; nothing when none came within a generous limit (or
  // within `limit`).
  std::optional<DhcpPacket> Receive() const;
  std::optional<Reply> ReceiveReply(tolmira::net::Milliseconds limit) const;

 private:
  tolmira::net::UdpSocket socket_;
};

}  // namespace dhcp_test
