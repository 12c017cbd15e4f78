#include "terminal/agent/agent_session.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/base/win_types.h"
#include "protocol/agent/agent_codes.h"

namespace net = tolmira::net;

namespace {

// A server sends its handshake at once, and its requests one after another;
// a connection without a handshake after a few seconds is dropped, and a
// refused one is drained as briefly, so that silent peers hold a session
// no longer. A script may hold its connection through a long local pause,
// so a silent session is closed only after an hour; the session cap bounds
// how many can wait that long.
constexpr net::Milliseconds kHandshakeTimeout{5000};
constexpr net::Milliseconds kCloseDrain{3000};
constexpr net::Milliseconds kIdleTimeout{std::chrono::hours(1)};
constexpr net::Milliseconds kSendTimeout{30000};

// Sends that a stop must not cut short; the send's own timeout bounds them.
const net::Interrupter* const kNoStop = nullptr;

AGENT_PACKET ReplyTo(const AGENT_PACKET& request, const AgentOptions& options) {
  AGENT_PACKET reply;
  reply.command = request.command;
  reply.argument = request.argument;
  reply.count = request.count;
  reply.version = kAgentProtocolVersion3;
  reply.vendor_id = options.vendorId;
  reply.mac = options.mac;
  reply.os_kind = options.osKind;
  return reply;
}

bool Send(const net::Socket& socket, const AGENT_PACKET& packet, AgentLayout layout, const net::Interrupter* stop) {
  return net::send_all(socket, EncodeAgentPacket(packet, layout), kSendTimeout, stop).ok();
}

// The first request, in whichever layout the server chose: a server that
// does not know the agent yet sends its handshake in the version-3 layout,
// one that learnt version 2 in the shorter one. The version field tells.
std::optional<AGENT_PACKET> ReceiveHandshake(const net::Socket& socket, const net::Interrupter& stop) {
  std::vector<std::uint8_t> bytes(kAgentPacketSizeV2);
  if (!net::receive_exactly(socket, bytes, kHandshakeTimeout, &stop).ok()) return std::nullopt;
  const auto shortForm = DecodeAgentPacket(bytes, AgentLayout::version2);
  // In the short layout the version field is the payload's first word.
  const auto& word = shortForm->payload;
  const std::uint32_t version = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<std::uint32_t>(word[3]) << 24);
  const bool longForm = shortForm->command == AGENT_HANDSHAKE_EXECUTE && version == kAgentProtocolVersion3;
  if (!longForm) return shortForm;
  bytes.resize(kAgentPacketSize);
  const auto rest = std::span(bytes).subspan(kAgentPacketSizeV2);
  if (!net::receive_exactly(socket, rest, kHandshakeTimeout, &stop).ok()) return std::nullopt;
  return DecodeAgentPacket(bytes, AgentLayout::version3);
}

// The handshake's answer: a version-2 agent has no version field, and the
// first bytes of its payload read as "not received" where a version-3 agent
// puts its version.
AGENT_PACKET HandshakeReply(const AGENT_PACKET& request, const AgentOptions& options) {
  AGENT_PACKET reply = ReplyTo(request, options);
  if (options.layout == AgentLayout::version2) std::fill_n(reply.payload.begin(), 4, std::uint8_t{0xFF});
  return reply;
}

// Shuts the agent's side down and reads until the server closes, for at
// most kCloseDrain in all however the server trickles its bytes.
void Close(net::Socket& socket, const net::Interrupter& stop) {
  socket.shutdown_send();
  const auto deadline = std::chrono::steady_clock::now() + kCloseDrain;
  std::uint8_t drain[kAgentPacketSize];
  for (auto left = kCloseDrain; left.count() > 0;
       left = std::chrono::duration_cast<net::Milliseconds>(deadline - std::chrono::steady_clock::now())) {
    if (!net::receive_some(socket, drain, left, &stop).ok()) break;
  }
  socket.close();
}

}  // namespace

void RefuseAgentConnection(net::Socket socket, const AgentOptions& options, const net::Interrupter& stop) {
  const auto handshake = ReceiveHandshake(socket, stop);
  if (!handshake) return;
  AGENT_PACKET refusal = ReplyTo(*handshake, options);
  refusal.status = AGENT_REFUSED;
  Send(socket, refusal, options.layout, &stop);
  Close(socket, stop);
}

bool ServeAgentConnection(net::Socket socket, const AgentContext& context, const net::Interrupter& stop) {
  const AgentLayout layout = context.options.layout;
  const auto handshake = ReceiveHandshake(socket, stop);
  if (!handshake) return false;
  if (handshake->command != AGENT_HANDSHAKE_EXECUTE) {
    AGENT_PACKET refusal = ReplyTo(*handshake, context.options);
    refusal.status = AGENT_REFUSED;
    Send(socket, refusal, layout, &stop);
    Close(socket, stop);
    return false;
  }
  if (!Send(socket, HandshakeReply(*handshake, context.options), layout, &stop)) return false;

  AgentSessionState session;
  const AgentContext sessionContext{context.options, context.disk, &session};
  std::vector<std::uint8_t> bytes(AgentPacketSize(layout));
  while (net::receive_exactly(socket, bytes, kIdleTimeout, &stop).ok()) {
    const AGENT_PACKET request = *DecodeAgentPacket(bytes, layout);
    AGENT_PACKET reply = ReplyTo(request, context.options);
    if (const AgentHandler handler = FindAgentHandler(request.command)) {
      handler(sessionContext, request, reply);
    } else {
      reply.status = ERROR_NOT_SUPPORTED;
    }
    // What was done is answered even when a stop came meanwhile (a merge
    // applied and reported to nobody could not be told from one never
    // made); the session ends after the answer.
    if (!Send(socket, reply, layout, kNoStop)) return session.afterReply == AgentSessionState::AfterReply::restart;
    // A terminal that shuts down or restarts drops its connections.
    if (session.afterReply != AgentSessionState::AfterReply::serve || stop.interrupted()) break;
  }
  Close(socket, stop);
  return session.afterReply == AgentSessionState::AfterReply::restart;
}
