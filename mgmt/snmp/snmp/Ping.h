#pragma once
// The ICMP echo ("ping") of a terminal.
#include <cstdint>
#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "platform/net/icmp/icmp_packet.h"
#include "platform/base/export.h"

extern "C" {

// Sends one echo request of 32 'E' bytes to address (dotted, or a host name
// whose first IPv4 address is taken) with the TTL of MGTLog.ini [Misc]
// PINGTTL (127 when missing; read once per process) and waits timeoutMs
// milliseconds for the reply. 1 when a correct reply came back (err
// untouched); else 0 with err set: 4002 name not resolvable, 4003 no ICMP
// socket, 4004 a wrong reply (an error message instead, or other data),
// 4011 no reply.
TOLMIRA_API int MGTPing(const char* address, int timeoutMs, ErrorStruct* err);

}  // extern "C"

// The echo itself: 1 for a correct reply, else 0 with the code for the
// error record in lastError (0 when no reply came).
int EchoTerminal(const char* address, std::uint8_t ttl, int timeoutMs, int& lastError);

// The TTL of echo requests, read once per process.
std::uint8_t PingTtl();

// The TTL that a PINGTTL text gives: its number modulo 256, or 127 when it
// is missing or not a number.
std::uint8_t PingTtlFromSetting(std::string_view text);

// 0 for the correct reply to our request (success, the 32 'E' bytes back),
// else 4004.
int EchoReplyCode(const tolmira::net::EchoReply& reply);
