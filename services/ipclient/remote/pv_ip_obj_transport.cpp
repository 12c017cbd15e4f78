// The request/reply exchange of PV_IP_Obj: sending a request in the agent's
// layout, waiting for its reply and reading it.

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace net = tolmira::net;

namespace {

using Clock = std::chrono::steady_clock;

// A request is sent within the time a reply is waited for.
constexpr net::Milliseconds kSendTimeout{kTransactSeconds * 1000};

}  // namespace

int PV_IP_Obj::SendPacket() {
  if (!m_socket.valid()) return -1;
  // Whatever still waits in the socket is a reply that came too late for
  // its request; it must not be taken for the reply to this one.
  const std::size_t late = net::discard_pending(m_socket);
  if (late > 0) LogMessage(LogLevel::status, L"Dropped %d bytes of a late reply", static_cast<int>(late));

  const AgentLayout layout = Layout();
  if (layout == AgentLayout::version3) m_packet.version = kAgentProtocolVersion3;
  const std::vector<std::uint8_t> bytes = EncodeAgentPacket(m_packet, layout);
  const net::IoResult sent = net::send_all(m_socket, bytes, kSendTimeout, &m_shutDownSignal);
  return sent.ok() ? static_cast<int>(sent.bytes) : -1;
}

PV_IP_Obj::ReplyOutcome PV_IP_Obj::ReadReply(net::Milliseconds timeout) {
  m_errorStatus.clear();
  const AgentLayout layout = Layout();
  std::vector<std::uint8_t> bytes(AgentPacketSize(layout));
  const net::IoResult received = net::receive_exactly(m_socket, bytes, timeout, &m_shutDownSignal);
  if (!received.ok()) return ReplyOutcome::failed;

  const AGENT_PACKET reply = OverlayAgentPacket(m_packet, bytes, layout);
  if (reply.command != m_packet.command) {
    LogMessage(LogLevel::status, L"Reply %d does not answer request %d; ignored", reply.command, m_packet.command);
    return ReplyOutcome::ignored;
  }
  m_packet = reply;
  // The agent's complaint about a transfer it delegated, either way.
  const bool delegated = m_packet.command == AGENT_SEND_FILE || m_packet.command == AGENT_GET_FILE;
  if (delegated && m_packet.payload[0] != 0) {
    m_errorStatus = tolmira::text::widen(PayloadText(m_packet));
  }
  m_result = m_packet.status;
  if (m_result != 0) {
    const AgentMac& mac = m_packet.mac;
    LogMessage(LogLevel::status, L"%d failed for %02x%02x%02x%02x%02x%02x", m_packet.command, unsigned{mac[0]},
               unsigned{mac[1]}, unsigned{mac[2]}, unsigned{mac[3]}, unsigned{mac[4]}, unsigned{mac[5]});
  }
  return ReplyOutcome::answered;
}

int PV_IP_Obj::WaitReply(int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(std::max(seconds, 0));
  while (m_socket.valid()) {
    const auto left = std::chrono::duration_cast<net::Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    // A failing wait (closed connection, error, shutdown) ends the wait with
    // the result still -1; a reply to another request is dropped.
    if (!net::wait_readable(m_socket, left, &m_shutDownSignal).ok()) break;
    if (ReadReply(left) != ReplyOutcome::ignored) break;
  }
  return m_result;
}

int PV_IP_Obj::Request(int seconds) {
  m_result = -1;
  SendPacket();
  return WaitReply(seconds);
}

int PV_IP_Obj::RequestTexts(std::int32_t command, std::initializer_list<std::string_view> texts, int seconds) {
  m_packet.command = command;
  m_result = -1;
  if (!SetPayloadTexts(m_packet, texts)) return m_result;
  return Request(seconds);
}
