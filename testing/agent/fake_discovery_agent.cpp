/*
 * Emulates an agent's discovery side for tests. The constructor binds a UDP socket on the given
 * address and the shared request port, then starts a thread running Run. Run decodes each received
 * datagram as a discovery request, records it under m_lock for Requests, and sends every reply the
 * Answer function returns to the sender's address on the reply port. The destructor interrupts the
 * blocked receive through m_stop and joins the thread.
 */
#include "testing/agent/fake_discovery_agent.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/address.h"
#include "services/ipclient/discovery/agent_discovery.h"

namespace net = tolmira::net;

namespace {

// Shared by every agent in the process; it stays zero until the first agent binds, and later
// agents bind that same port number on their own addresses.
std::atomic<std::uint16_t> g_requestPort{0};

}  // namespace

FakeDiscoveryAgent::FakeDiscoveryAgent(std::uint32_t address, Answer answer) : m_answer(std::move(answer)) {
  if (m_socket.bind(address, g_requestPort) != 0) ADD_FAILURE() << "cannot bind the fake agent";
  // Only the first agent, finding the port still zero, takes the port the system chose and makes
  // it the library's request port.
  if (g_requestPort == 0) {
    g_requestPort = m_socket.port();
    SetDiscoveryPorts(g_requestPort, 0);
  }
  // The thread starts last, so m_socket and m_answer are ready before Run touches them.
  m_thread = std::thread([this] { Run(); });
}

FakeDiscoveryAgent::~FakeDiscoveryAgent() {
  // Wakes receive_from with an interrupted status, so Run returns and the join does not wait out
  // the 60-second timeout.
  m_stop.interrupt();
  m_thread.join();
}

std::vector<DISCOVERY_REQUEST> FakeDiscoveryAgent::Requests() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

void FakeDiscoveryAgent::Run() {
  std::vector<std::uint8_t> buffer(2048);
  for (;;) {
    // The timeout only ends one wait: a timeout or other error is skipped and the loop receives
    // again.
    const net::Datagram datagram = m_socket.receive_from(buffer, net::Milliseconds(60000), &m_stop);
    if (datagram.result.status == net::IoStatus::interrupted) return;
    if (!datagram.result.ok()) continue;
    // Only the bytes received are decoded, not the whole buffer; a datagram that does not decode
    // is neither recorded nor answered.
    const auto request = DecodeDiscoveryRequest(std::span(buffer.data(), datagram.result.bytes));
    if (!request) continue;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_requests.push_back(*request);
    }
    // The answer runs outside the lock; an empty vector sends nothing.
    for (const DISCOVERY_REPLY& reply : m_answer(*request)) {
      m_socket.send_to(datagram.source, DiscoveryReplyPort(), EncodeDiscoveryReply(reply));
    }
  }
}

FakeDiscoveryAgent::Answer AnswerAs(const std::string& mac, const std::string& name, std::int32_t vendorId) {
  return [=](const DISCOVERY_REQUEST& request) -> std::vector<DISCOVERY_REPLY> {
    using Kind = DISCOVERY_REPLY::Kind;
    const bool version3 = DiscoveryFormOf(request.command) == DiscoveryForm::version3;
    // For example, vendorId 7 answers kDiscoverAllV3 with a kDiscoverReplyV3 target and ignores
    // kDiscoverAllV2, while vendorId -1 does the opposite.
    if (request.command == kDiscoverAllV2 || request.command == kDiscoverAllV3) {
      // An agent answers the request of its own version.
      if (version3 != (vendorId >= 0)) return {};
      return {DISCOVERY_REPLY{Kind::target, version3 ? kDiscoverReplyV3 : kDiscoverReplyV2, mac, name, vendorId}};
    }
    const bool byMac = request.command == kDiscoverByMacV2 || request.command == kDiscoverByMacV3;
    // Targeted requests are answered only in version-3 form, matching the text against mac for
    // by-MAC commands and against name otherwise.
    if (version3 && request.text == (byMac ? mac : name)) return {DISCOVERY_REPLY{Kind::found, request.command, "", "", -1}};
    return {};
  };
}

void SendDatagramFrom(std::uint32_t source, const std::vector<std::uint8_t>& datagram) {
  net::UdpSocket socket;
  // ASSERT_EQ returns from this void function on failure; port 0 lets the system choose the
  // sending port.
  ASSERT_EQ(socket.bind(source, 0), 0);
  ASSERT_EQ(socket.send_to(net::kLoopback, DiscoveryReplyPort(), datagram), 0);
}

void SendReplyFrom(std::uint32_t source, const DISCOVERY_REPLY& reply) {
  SendDatagramFrom(source, EncodeDiscoveryReply(reply));
}
