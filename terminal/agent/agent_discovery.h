#pragma once
// The agent's side of the server's UDP discovery. Requests arrive on
// kAgentDiscoveryPort in both forms; the agent answers those of its own
// protocol version, and only when they come from a server it serves, to
// kAgentDiscoveryReplyPort of the sender: its name and MAC (600 or 650) for
// a general request, and the request's own code when the request names this
// terminal's name or MAC. The server takes the terminal's address from the
// reply's source address.

#include <cstdint>
#include <optional>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/udp.h"
#include "protocol/agent/discovery_datagram.h"
#include "terminal/agent/agent_options.h"

inline constexpr std::uint16_t kAgentDiscoveryPort = 44957;
inline constexpr std::uint16_t kAgentDiscoveryReplyPort = 44956;

// The reply of this terminal to a request; none when the request is of the
// other protocol version or names another terminal.
std::optional<DISCOVERY_REPLY> AnswerDiscoveryRequest(const AgentOptions& options, const DISCOVERY_REQUEST& request);

class AgentDiscovery {
 public:
  // Binds the request port of every local address, shared with other
  // agents of this machine (each receives the broadcasts).
  explicit AgentDiscovery(const AgentOptions& options);

  // False (with errno in ListenError()) when the port cannot be bound.
  bool Listening() const { return m_listenError == 0; }
  int ListenError() const { return m_listenError; }

  // Answers requests until Stop().
  void Run();
  // Any thread; ends Run() promptly.
  void Stop() { m_stop.interrupt(); }

 private:
  const AgentOptions& m_options;
  tolmira::net::UdpSocket m_socket;
  int m_listenError = 0;
  tolmira::net::Interrupter m_stop;
};
