/*
 * Converts between raw SNMP bytes and SnmpMessage with net-snmp. Incoming datagrams are parsed
 * into version, community, command, request id and variables. Outgoing error answers and readiness
 * GETs are built as net-snmp PDUs and serialized by encode, which returns just the encoded bytes.
 */
#include "testing/termsim/agent/snmp_message.h"

#include <cstdlib>
#include <vector>

#include "platform/snmp/netsnmp_glue.h"

namespace tolmira::termsim {

namespace {

// Encodes a message with net-snmp (which writes backwards: the message ends
// the buffer).
std::optional<std::string> encode(netsnmp_pdu& pdu, long version, std::string community) {
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = version;
  // The community is a by-value copy, so this pointer stays valid for the whole build.
  session.community = reinterpret_cast<u_char*>(community.data());
  session.community_len = community.size();
  std::size_t size = 512;
  auto* buffer = static_cast<u_char*>(std::malloc(size));
  std::size_t encoded = 0;
  std::optional<std::string> bytes;
  // The buffer's address and size are handed over so net-snmp can enlarge it. The message is the
  // last `encoded` bytes: with size 512 and 40 encoded, it starts at byte 472.
  if (buffer != nullptr && snmp_build(&buffer, &size, &encoded, &session, &pdu) == 0) {
    bytes.emplace(reinterpret_cast<const char*>(buffer) + size - encoded, encoded);
  }
  std::free(buffer);
  return bytes;
}

}  // namespace

std::optional<SnmpMessage> read_snmp_message(std::string_view bytes) {
  snmp::netsnmp::ensure_library();
  netsnmp_session session;
  snmp_sess_init(&session);
  snmp::netsnmp::PduPtr pdu(snmp_pdu_create(0));
  if (!pdu) return std::nullopt;
  // snmp_parse takes a writable buffer, so the view is copied.
  std::vector<u_char> data(bytes.begin(), bytes.end());
  if (snmp_parse(nullptr, &session, pdu.get(), data.data(), data.size()) != 0) return std::nullopt;
  // Anything but version 1 or 2c, SNMPv3 included, is refused.
  if (pdu->version != SNMP_VERSION_1 && pdu->version != SNMP_VERSION_2c) return std::nullopt;
  SnmpMessage message;
  message.version = pdu->version;
  message.community = snmp::netsnmp::community_of(*pdu);
  message.command = pdu->command;
  message.requestId = pdu->reqid;
  message.bindings = snmp::netsnmp::to_varbinds(pdu->variables);
  return message;
}

std::optional<snmp::PduType> request_type(const SnmpMessage& message) {
  switch (message.command) {
    case SNMP_MSG_GET:
      return snmp::PduType::Get;
    case SNMP_MSG_GETNEXT:
      return snmp::PduType::GetNext;
    case SNMP_MSG_SET:
      return snmp::PduType::Set;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> error_answer(const SnmpMessage& request, long status, long index) {
  snmp::netsnmp::PduPtr answer(snmp_pdu_create(SNMP_MSG_RESPONSE));
  if (!answer) return std::nullopt;
  answer->version = request.version;
  // Keeping the request's id and version lets the client match this response to its request.
  answer->reqid = request.requestId;
  answer->errstat = status;
  answer->errindex = index;
  for (const auto& bind : request.bindings) {
    if (!snmp::netsnmp::add_varbind(*answer, bind)) return std::nullopt;
  }
  return encode(*answer, request.version, request.community);
}

std::optional<std::string> get_request(const std::string& community, long requestId, const snmp::Oid& oid) {
  snmp::netsnmp::ensure_library();
  snmp::netsnmp::PduPtr request(snmp_pdu_create(SNMP_MSG_GET));
  if (!request) return std::nullopt;
  request->version = SNMP_VERSION_1;
  request->reqid = requestId;
  // A GET names its variable with a NULL value, as SNMP requests do.
  if (!snmp::netsnmp::add_varbind(*request, {oid, snmp::Null{}})) return std::nullopt;
  return encode(*request, SNMP_VERSION_1, community);
}

}  // namespace tolmira::termsim
