/*
 * Runs tolmira-agent as a child process for a test and talks to it over loopback. The constructor
 * builds the command line, starts the program and reads its first output line to learn the port,
 * and AwaitListening reads that line again after a restart. AgentRequest connects to a port, sends
 * a version-3 execute handshake and then one request, reading a fixed-size reply after each, and
 * decodes the last reply.
 */
#include "testing/agent/agent_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/agent_codes.h"

namespace {

namespace net = tolmira::net;

// How long the constructor waits for the agent's listening line.
constexpr std::chrono::seconds kStartWait{30};
// The limit for connecting and for each send and receive of a request.
constexpr net::Milliseconds kRequestWait{10000};

}  // namespace

std::filesystem::path AgentBinary() { return TOLMIRA_AGENT_BINARY; }

std::optional<AGENT_PACKET> AgentRequest(std::uint16_t port, const AGENT_PACKET& request) {
  net::Socket socket = net::make_tcp_socket();
  if (!net::connect_tcp(socket, net::kLoopback, port, kRequestWait, nullptr).ok()) return std::nullopt;
  AGENT_PACKET hello;
  hello.command = AGENT_HANDSHAKE_EXECUTE;
  hello.version = kAgentProtocolVersion3;
  std::vector<std::uint8_t> bytes(kAgentPacketSize);
  // The handshake's reply is read into the same buffer and then overwritten by the request's, so
  // only the request's reply is decoded.
  for (const AGENT_PACKET& packet : {hello, request}) {
    if (!net::send_all(socket, EncodeAgentPacket(packet, AgentLayout::version3), kRequestWait, nullptr).ok() ||
        !net::receive_exactly(socket, bytes, kRequestWait, nullptr).ok()) {
      return std::nullopt;
    }
  }
  return DecodeAgentPacket(bytes, AgentLayout::version3);
}

AgentProcess::AgentProcess(const std::vector<std::string>& options, AgentServers servers,
                           const std::vector<std::string>& launcher) {
  std::vector<std::string> arguments = launcher;
  arguments.push_back(AgentBinary().string());
  if (std::find(options.begin(), options.end(), "--port") == options.end()) {
    // Port 0 lets the system pick a free port, which the agent then names in its listening line.
    arguments.insert(arguments.end(), {"--port", "0"});
  }
  arguments.insert(arguments.end(), options.begin(), options.end());
  // The server of this machine is added only when the options allow no server of their own.
  if (servers == AgentServers::thisMachineUnlessNamed &&
      std::find(options.begin(), options.end(), "--allow-server") == options.end()) {
    arguments.insert(arguments.end(), {"--allow-server", "127.0.0.1"});
  }
  m_process = std::make_unique<tolmira::testing::ChildProcess>(arguments);
  // The first line says where the agent listens.
  if (!AwaitListening(kStartWait)) ADD_FAILURE() << "the agent did not start";
}

bool AgentProcess::AwaitListening(std::chrono::milliseconds timeout) {
  const auto line = m_process->read_line(timeout);
  unsigned port = 0;
  // With no line, or one that does not match, m_port keeps its old value; the number read is then
  // cut to 16 bits.
  if (!line || std::sscanf(line->c_str(), "tolmira-agent listening on port %u", &port) != 1) return false;
  m_port = static_cast<std::uint16_t>(port);
  return true;
}

// The result is the child's exit status as terminate returns it.
int AgentProcess::Stop(std::chrono::milliseconds timeout) { return m_process->terminate(timeout); }
