/*
 * Plays the agent side of a single TCP connection for tests. The constructor listens on a loopback
 * port and points the library at it with SetAgentPort; a thread then accepts one connection and
 * runs the test's script against this object. Every script step reads or writes that one socket
 * within a 60-second wait. The destructor joins the thread, so it blocks until the script returns
 * or the accept gives up.
 */
#include "services/ipclient/tests/fake_agent_peer.h"

#include <gtest/gtest.h>

#include "platform/net/address.h"
#include "protocol/agent/agent_codes.h"
#include "services/ipclient/brantock_globals.h"

namespace net = tolmira::net;

namespace {

constexpr net::Milliseconds kPeerWait{60000};

}  // namespace

FakeAgentPeer::FakeAgentPeer(Script script) : m_listener(net::kLoopback, 0, 1) {
  EXPECT_TRUE(m_listener.valid());
  SetAgentPort(m_listener.port());
  m_thread = std::thread([this, script = std::move(script)] {
    net::Connection accepted = m_listener.accept(kPeerWait, nullptr);
    // If no client connects within the wait, the script never runs.
    if (!accepted.result.ok()) return;
    m_connection = std::move(accepted.socket);
    script(*this);
  });
}

FakeAgentPeer::~FakeAgentPeer() { m_thread.join(); }

std::vector<std::uint8_t> FakeAgentPeer::Receive(std::size_t bytes) {
  std::vector<std::uint8_t> data(bytes);
  // A short read gives an empty vector rather than partial bytes, so a cut connection shows up as
  // empty.
  if (!net::receive_exactly(m_connection, data, kPeerWait, nullptr).ok()) data.clear();
  return data;
}

AGENT_PACKET FakeAgentPeer::ReceiveRequest(AgentLayout layout) {
  const auto bytes = Receive(AgentPacketSize(layout));
  const auto packet = DecodeAgentPacket(bytes, layout);
  // Bytes that do not decode give a default-constructed AGENT_PACKET.
  return packet ? *packet : AGENT_PACKET{};
}

void FakeAgentPeer::Send(const std::vector<std::uint8_t>& bytes) {
  EXPECT_TRUE(net::send_all(m_connection, bytes, kPeerWait, nullptr).ok());
}

void FakeAgentPeer::CloseAfterServer() {
  std::uint8_t drain[kAgentPacketSize];
  // Reading until receive_some fails lets the server close its side first.
  while (net::receive_some(m_connection, drain, kPeerWait, nullptr).ok()) {
  }
  m_connection.close();
}

AGENT_PACKET Version3HandshakeReply(std::int32_t vendorId, const AgentMac& mac, std::int32_t osKind) {
  AGENT_PACKET reply;
  reply.command = AGENT_HANDSHAKE_EXECUTE;
  reply.version = kAgentProtocolVersion3;
  reply.vendor_id = vendorId;
  reply.mac = mac;
  reply.os_kind = osKind;
  return reply;
}
