#pragma once
// An agent's discovery side on a loopback address of its own: it receives
// the server's requests and answers each with the replies the test's
// function gives, sent to the library's reply port.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/udp.h"
#include "protocol/agent/discovery_datagram.h"

class FakeDiscoveryAgent {
 public:
  using Answer = std::function<std::vector<DISCOVERY_REPLY>(const DISCOVERY_REQUEST&)>;

  // Binds to `address` (host order) on the port that the library sends its
  // requests to (the first agent picks a free one and makes it the
  // library's request port; later agents take the same).
  FakeDiscoveryAgent(std::uint32_t address, Answer answer);
  ~FakeDiscoveryAgent();
  FakeDiscoveryAgent(const FakeDiscoveryAgent&) = delete;
  FakeDiscoveryAgent& operator=(const FakeDiscoveryAgent&) = delete;

  // The requests received so far.
  std::vector<DISCOVERY_REQUEST> Requests();

 private:
  void Run();

  tolmira::net::UdpSocket m_socket;
  tolmira::net::Interrupter m_stop;
  Answer m_answer;
  std::mutex m_lock;
  std::vector<DISCOVERY_REQUEST> m_requests;
  std::thread m_thread;
};

// A reply to a request whose text is `mac` (by MAC) or `name` (by name), and
// general replies for a general request.
FakeDiscoveryAgent::Answer AnswerAs(const std::string& mac, const std::string& name, std::int32_t vendorId);

// Sends `reply` to the library's reply port from `source` (host order).
void SendReplyFrom(std::uint32_t source, const DISCOVERY_REPLY& reply);
void SendDatagramFrom(std::uint32_t source, const std::vector<std::uint8_t>& datagram);
