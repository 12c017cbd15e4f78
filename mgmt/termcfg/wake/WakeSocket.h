#pragma once
// The UDP socket of one wake-up: bound to any local address and a port the
// system chooses, with broadcasts allowed or not.
#include <cstdint>
#include <optional>

#include "mgmt/termcfg/wake/MagicPacket.h"
#include "platform/net/socket/udp.h"

// A step that failed: the error record's text and Windows Sockets code.
struct WakeFailure {
  const char* text;
  int code;
};

inline constexpr const char* kWakeSendErrorText = "WL: socket send error";

class WakeSocket {
 public:
  explicit WakeSocket(bool broadcast);

  // The step that failed while opening the socket, if one did.
  const std::optional<WakeFailure>& failure() const { return failure_; }

  // Sends the packet to an address (host byte order): 0, or the Windows
  // Sockets code of the failure. As with Windows Sockets, the any-address
  // 0.0.0.0 is no valid destination (WSAEADDRNOTAVAIL).
  int SendTo(std::uint32_t address, std::uint16_t port, const MagicPacket& packet) const;

 private:
  tolmira::net::UdpSocket socket_;
  std::optional<WakeFailure> failure_;
};
