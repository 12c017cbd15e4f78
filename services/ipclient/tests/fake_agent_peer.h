#pragma once
// A scripted agent on loopback for the cases a real agent never produces:
// the test gives the script that runs on the one connection it accepts.

#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/agent_packet.h"

class FakeAgentPeer {
 public:
  using Script = std::function<void(FakeAgentPeer& peer)>;

  // Listens on a free loopback port, makes it the library's agent port, and
  // runs `script` on the first connection.
  explicit FakeAgentPeer(Script script);
  // Waits for the script to end.
  ~FakeAgentPeer();

  // Script steps.
  std::vector<std::uint8_t> Receive(std::size_t bytes);  // empty when the connection ended
  AGENT_PACKET ReceiveRequest(AgentLayout layout);
  void Send(const std::vector<std::uint8_t>& bytes);
  void Reply(const AGENT_PACKET& packet, AgentLayout layout) { Send(EncodeAgentPacket(packet, layout)); }
  // Reads until the server closes its side, then closes.
  void CloseAfterServer();
  void Close() { m_connection.close(); }

 private:
  tolmira::net::TcpListener m_listener;
  tolmira::net::Socket m_connection;
  std::thread m_thread;
};

// A version-3 handshake reply of a terminal.
AGENT_PACKET Version3HandshakeReply(std::int32_t vendorId, const AgentMac& mac, std::int32_t osKind);
