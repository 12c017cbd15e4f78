#pragma once
// One server connection: the handshake, then one reply per request until
// the server closes its side or the agent stops.

#include <cstdint>

#include "platform/net/socket/socket.h"
#include "terminal/agent/handlers/agent_handlers.h"

void ServeAgentConnection(tolmira::net::Socket socket, std::uint32_t peer, const AgentContext& context,
                          const tolmira::net::Interrupter& stop);
