/*
 * Answers UDP discovery requests for one agent. The constructor opens the request port for sharing
 * and binds it. Run receives datagrams until the stop interrupter fires, drops those from servers
 * the options do not allow or that fail to decode, and sends the reply built by
 * AnswerDiscoveryRequest to the sender's reply port. AnswerDiscoveryRequest only compares the
 * request with the options and touches no socket.
 */
#include "terminal/agent/agent_discovery.h"

#include <chrono>
#include <vector>

#include "platform/net/address.h"
#include "platform/text/text.h"

namespace net = tolmira::net;
namespace text = tolmira::text;

namespace {

// A day-long wait means Run leaves a receive only on a datagram or on Stop's interrupt.
constexpr net::Milliseconds kReceiveWait{std::chrono::hours(24)};
// Room for the longest request (a version-3 request with a 511-byte text);
// a longer datagram is cut to it.
constexpr std::size_t kRequestBufferSize = 1024;

// Both texts are widened and compared case-insensitively, so "TERM1" matches "term1".
bool SameText(const std::string& a, const std::string& b) { return text::iequals(text::widen(a), text::widen(b)); }

}  // namespace

std::optional<DISCOVERY_REPLY> AnswerDiscoveryRequest(const AgentOptions& options, const DISCOVERY_REQUEST& request) {
  const DiscoveryForm ownForm =
      options.layout == AgentLayout::version3 ? DiscoveryForm::version3 : DiscoveryForm::version2;
  // A request of the other protocol form gets no reply at all.
  if (DiscoveryFormOf(request.command) != ownForm) return std::nullopt;
  const std::string mac = AgentMacText(options.mac);
  switch (request.command) {
    case kDiscoverAllV2:
    case kDiscoverAllV3: {
      const bool v3 = ownForm == DiscoveryForm::version3;
      return DISCOVERY_REPLY{DISCOVERY_REPLY::Kind::target, v3 ? kDiscoverReplyV3 : kDiscoverReplyV2, mac,
                             options.name, v3 ? options.vendorId : -1};
    }
    case kDiscoverByNameV2:
    case kDiscoverByNameV3:
      if (!SameText(request.text, options.name)) return std::nullopt;
      break;
    case kDiscoverByMacV2:
    case kDiscoverByMacV3:
      if (!SameText(request.text, mac)) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  // A name or MAC match answers with the request's own command and the found kind, and nothing
  // else.
  DISCOVERY_REPLY found;
  found.kind = DISCOVERY_REPLY::Kind::found;
  found.command = request.command;
  return found;
}

AgentDiscovery::AgentDiscovery(const AgentOptions& options) : m_options(options) {
  if (!m_socket.valid()) {
    m_listenError = m_socket.error();
  } else if (const int refused = m_socket.set_reuse_address(true); refused != 0) {
    m_listenError = refused;
  } else {
    // A bind failure is kept in m_listenError, which Listening() reports.
    m_listenError = m_socket.bind(net::kAnyAddress, kAgentDiscoveryPort);
  }
}

void AgentDiscovery::Run() {
  std::vector<std::uint8_t> buffer(kRequestBufferSize);
  for (;;) {
    const net::Datagram datagram = m_socket.receive_from(buffer, kReceiveWait, &m_stop);
    // Only an interrupt from Stop ends the loop; other receive failures are skipped.
    if (datagram.result.status == net::IoStatus::interrupted) return;
    if (!datagram.result.ok() || !ServerAllowed(m_options, datagram.source)) continue;
    // Only the bytes of this datagram are decoded, so bytes left from an earlier, longer datagram
    // are never read.
    const auto request = DecodeDiscoveryRequest(std::span(buffer.data(), datagram.result.bytes));
    if (!request) continue;
    if (const auto reply = AnswerDiscoveryRequest(m_options, *request)) {
      m_socket.send_to(datagram.source, kAgentDiscoveryReplyPort, EncodeDiscoveryReply(*reply));
    }
  }
}
