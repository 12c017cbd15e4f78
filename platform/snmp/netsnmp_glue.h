#pragma once
// What the SNMP layer and the terminal simulator share on top of net-snmp:
// the one-time library set-up and the conversions between net-snmp's
// variable lists and our bindings. Only code that talks to net-snmp itself
// includes this header.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// net-snmp defines these as macros; the platform has them as constants.
#undef TRUE
#undef FALSE

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/asn_types.h"

namespace tolmira::snmp::netsnmp {

// Sets net-snmp up once per process, from any thread: no configuration or
// persistent files are read, no MIB is parsed, and the library's own log
// output is discarded so that nothing reaches standard output or error.
void ensure_library();

// One received binding; a value of a type we do not interpret keeps its tag
// and raw contents.
VarBind to_varbind(const netsnmp_variable_list& var);
VarBindList to_varbinds(const netsnmp_variable_list* vars);

// Appends a binding to a PDU; false when the value cannot be encoded (an
// unknown type) or memory runs out.
bool add_varbind(netsnmp_pdu& pdu, const VarBind& bind);

// The IPv4 address (network byte order) that a received PDU came from, when
// the transport reports one.
std::optional<IpAddress> source_address(const netsnmp_pdu& pdu);

// The community a received PDU came with (empty for none).
std::string community_of(const netsnmp_pdu& pdu);

// Owns a PDU until it is handed to net-snmp.
struct PduDeleter {
  void operator()(netsnmp_pdu* pdu) const { snmp_free_pdu(pdu); }
};
using PduPtr = std::unique_ptr<netsnmp_pdu, PduDeleter>;

// True for a text that can only name a host: an IPv4 address or a host name.
// Anything else could select another of net-snmp's transports ("tcp:",
// "unix:/path") and must not reach udp_endpoint.
bool plain_host(std::string_view host);

// net-snmp's "udp:host:port" transport text for a plain host.
std::string udp_endpoint(const std::string& host, std::uint16_t port);

}  // namespace tolmira::snmp::netsnmp
