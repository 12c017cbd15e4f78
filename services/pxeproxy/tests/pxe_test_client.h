#pragma once
// A PXE client for the proxy's tests: sends requests from UDP port 68 (or
// another port) to the proxy's ports on 127.0.0.1 and reads the replies,
// decoded.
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
  // The next reply; nothing when none came within a generous limit.
  std::optional<DhcpPacket> Receive() const;

 private:
  tolmira::net::UdpSocket socket_;
};

}  // namespace dhcp_test
