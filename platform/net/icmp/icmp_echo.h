#pragma once
// ICMP echo ("ping") over IPv4: one request, one awaited answer. A raw ICMP
// socket is used where the process may open one; otherwise the system's
// unprivileged ping socket (net.ipv4.ping_group_range), which reports only
// replies, not error messages.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/net/icmp/icmp_packet.h"
#include "platform/net/socket/socket.h"

namespace tolmira::net {

// The end of one echo exchange.
struct EchoOutcome {
  int error = 0;                   // errno when the request could not be sent
  std::optional<EchoReply> reply;  // none: no answer within the time
};

// One ICMP endpoint; each exchange may run on any thread, but an endpoint
// belongs to one thread at a time. Move-only.
class IcmpEcho {
 public:
  // Opens the socket; valid() is false (error() holds errno) when neither
  // kind of socket may be opened.
  IcmpEcho();

  bool valid() const { return socket_.valid(); }
  int error() const { return error_; }

  // Sends one echo request carrying `payload` with the time-to-live `ttl`
  // to `address` (host order) and waits at most `timeout` for its answer:
  // the echo reply from that address, or an ICMP error message about the
  // request. Unrelated ICMP traffic is passed over.
  EchoOutcome echo(std::uint32_t address, std::span<const std::uint8_t> payload, std::uint8_t ttl,
                   Milliseconds timeout) const;

 private:
  Socket socket_;
  bool raw_ = false;
  int error_ = 0;
};

}  // namespace tolmira::net
