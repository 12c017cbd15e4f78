#pragma once
// One connection of an allowed server: the handshake, then one reply per
// request until the server closes its side or the agent stops.

#include "platform/net/socket/socket.h"
#include "terminal/agent/handlers/agent_handlers.h"

void ServeAgentConnection(tolmira::net::Socket socket, const AgentContext& context,
                          const tolmira::net::Interrupter& stop);

// A connection of an address that is not allowed, as it is accepted: the
// refusal of its handshake (status 5300) is sent without waiting for the
// handshake or for the peer to read, and the connection closed.
void RefuseAgentConnection(tolmira::net::Socket socket, const AgentOptions& options);
