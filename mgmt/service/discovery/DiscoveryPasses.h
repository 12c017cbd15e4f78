#pragma once
// The passes of a discovery and what they work with.
#include <optional>
#include <string_view>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/snmp/log/ErrorStruct.h"
#include "platform/net/socket/socket.h"

// One discovery: a copy of the stored parameters, taken when it began, the
// discovery's error record, and the signal that ends it early.
struct DiscoveryPass {
  InitCopy parameters;
  ErrorStruct err{};
  tolmira::net::Interrupter stop;

  bool Stopping() const { return stop.interrupted(); }
};

// A number of MGT.INI in the repository of the pass's parameters, or the
// fallback when it is missing (err then holds 4000) or not a number.
int DiscoverySetting(DiscoveryPass& pass, const char* section, const char* key, int fallback);

// The broadcast probe to every subnet, DSRetry times: false when a socket
// failed (err then holds type 3, the socket error and the failing step).
bool DiscoverThreadBCast(DiscoveryPass& pass);

// The walk over every address of every range: ping, then the MAC.
void DiscoverThreadRangeWalk(DiscoveryPass& pass);

// Enters every MAC:IP pair of the repository file `name`.
void DiscoverThreadPreInit(std::string_view name, DiscoveryPass& pass);
