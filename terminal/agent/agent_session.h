#pragma once
// One connection of an allowed server: the handshake, then one reply per
// request until the server closes its side or the agent stops.

#include "platform/net/socket/socket.h"
#include "terminal/agent/handlers/agent_handlers.h"

// True when the server asked the terminal to restart (the reply is sent
// and the connection closed).
bool ServeAgentConnection(tolmira::net::Socket socket, const AgentContext& context,
                          const tolmira::net::Interrupter& stop);

// A connection of an address that is not allowed: its handshake is
// answered with the refusal (status 5300) and the connection closed, within
// seconds however the peer sends or reads.
void RefuseAgentConnection(tolmira::net::Socket socket, const AgentOptions& options,
                           const tolmira::net::Interrupter& stop);
