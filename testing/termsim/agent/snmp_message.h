#pragma once
// What the simulator reads in the SNMP messages it passes between a test's
// client and a unit's snmpd, decoded and encoded by net-snmp: the kind of
// request, its community, request id and variables, and the error answer
// that an injected fault gives in snmpd's place.
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/asn_types.h"
#include "platform/snmp/mgmt_api.h"

namespace tolmira::termsim {

struct SnmpMessage {
  long version = 0;
  std::string community;
  int command = 0;  // net-snmp's message type (SNMP_MSG_GET, ...)
  long requestId = 0;
  snmp::VarBindList bindings;
};

// The message in the bytes; none when they are not an SNMP v1 or v2c message.
std::optional<SnmpMessage> read_snmp_message(std::string_view bytes);

// The request type of a message, none for what is not a GET, GETNEXT or SET.
std::optional<snmp::PduType> request_type(const SnmpMessage& message);

// The answer to `request` with the error status and index, its variables as
// they came; none when it cannot be encoded.
std::optional<std::string> error_answer(const SnmpMessage& request, long status, long index);

// A GET request of one variable, as the simulator asks a unit's snmpd
// whether it serves yet.
std::optional<std::string> get_request(const std::string& community, long requestId, const snmp::Oid& oid);

}  // namespace tolmira::termsim
