/*
 * Converts between net-snmp's variable lists and the layer's VarBind values, appends bindings to
 * outgoing PDUs, reads a received PDU's sender and community, and builds checked UDP transport
 * texts. ensure_library runs before any session is opened, because mgmt_api and server_session
 * both call it first. A received value of a type that is not interpreted keeps its tag and bytes
 * in OtherValue, but add_varbind encodes only Opaque among such values.
 */
#include "platform/snmp/netsnmp_glue.h"

#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace tolmira::snmp::netsnmp {

void ensure_library() {
  // call_once runs the set-up exactly once, even when several threads open their first session at
  // the same moment.
  static std::once_flag once;
  std::call_once(once, [] {
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    // A handler that drops every message keeps the library from falling back
    // to printing on standard error.
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
    // The primordial set-up (transports, request ids) without MIB files.
    netsnmp_session ignored;
    snmp_sess_init(&ignored);
  });
}

VarBind to_varbind(const netsnmp_variable_list& var) {
  VarBind bind;
  bind.name.assign(var.name, var.name + var.name_length);
  switch (var.type) {
    case ASN_INTEGER:
      bind.value = static_cast<std::int32_t>(*var.val.integer);
      break;
    case ASN_OCTET_STR:
      bind.value = OctetString(reinterpret_cast<const char*>(var.val.string), var.val_len);
      break;
    case ASN_NULL:
      bind.value = Null{};
      break;
    case ASN_OBJECT_ID:
      // val_len counts bytes, so with 8-byte oid values a val_len of 24 yields 3 sub-identifiers.
      bind.value = Oid(var.val.objid, var.val.objid + var.val_len / sizeof(oid));
      break;
    case ASN_IPADDRESS:
      // An IpAddress whose length is not 4 keeps its raw bytes instead of being truncated or
      // padded.
      if (var.val_len == 4) {
        IpAddress address;
        std::memcpy(address.octets.data(), var.val.string, 4);
        bind.value = address;
      } else {
        bind.value = OtherValue{AsnType::IpAddress,
                                std::string(reinterpret_cast<const char*>(var.val.string), var.val_len)};
      }
      break;
    case ASN_COUNTER:
      // net-snmp stores these unsigned values in a long; the conversion to uint32_t keeps the low
      // 32 bits.
      bind.value = Counter32{static_cast<std::uint32_t>(*var.val.integer)};
      break;
    case ASN_GAUGE:
      bind.value = Gauge32{static_cast<std::uint32_t>(*var.val.integer)};
      break;
    case ASN_TIMETICKS:
      bind.value = TimeTicks{static_cast<std::uint32_t>(*var.val.integer)};
      break;
    default:
      // A value with no contents (a null pointer) becomes an empty byte string.
      bind.value = OtherValue{static_cast<AsnType>(var.type),
                              var.val.string == nullptr
                                  ? std::string()
                                  : std::string(reinterpret_cast<const char*>(var.val.string), var.val_len)};
      break;
  }
  return bind;
}

VarBindList to_varbinds(const netsnmp_variable_list* vars) {
  VarBindList binds;
  for (; vars != nullptr; vars = vars->next_variable) binds.push_back(to_varbind(*vars));
  return binds;
}

namespace {

// Counter32, Gauge32 and TimeTicks all go through this path, which passes an unsigned long and its
// size.
bool add_number(netsnmp_pdu& pdu, const oid* name, std::size_t length, u_char type, unsigned long number) {
  return snmp_pdu_add_variable(&pdu, name, length, type, &number, sizeof number) != nullptr;
}

}  // namespace

bool add_varbind(netsnmp_pdu& pdu, const VarBind& bind) {
  // The name is copied into a fixed array of kMaxOidLength entries, so a longer name is refused
  // before the copy.
  if (bind.name.size() > kMaxOidLength) return false;
  oid name[kMaxOidLength];
  std::copy(bind.name.begin(), bind.name.end(), name);
  const std::size_t length = bind.name.size();
  return std::visit(
      Overloaded{
          [&](const Null&) { return snmp_pdu_add_variable(&pdu, name, length, ASN_NULL, nullptr, 0) != nullptr; },
          [&](const std::int32_t& number) {
            // The value is widened to long, and net-snmp is given that long's address and size.
            long value = number;
            return snmp_pdu_add_variable(&pdu, name, length, ASN_INTEGER, &value, sizeof value) != nullptr;
          },
          [&](const OctetString& bytes) {
            return snmp_pdu_add_variable(&pdu, name, length, ASN_OCTET_STR, bytes.data(), bytes.size()) != nullptr;
          },
          [&](const Oid& value) {
            // The value OID has the same length limit as the name, for the same fixed array.
            if (value.size() > kMaxOidLength) return false;
            oid ids[kMaxOidLength];
            std::copy(value.begin(), value.end(), ids);
            return snmp_pdu_add_variable(&pdu, name, length, ASN_OBJECT_ID, ids, value.size() * sizeof(oid)) !=
                   nullptr;
          },
          [&](const IpAddress& address) {
            return snmp_pdu_add_variable(&pdu, name, length, ASN_IPADDRESS, address.octets.data(), 4) != nullptr;
          },
          [&](const Counter32& counter) { return add_number(pdu, name, length, ASN_COUNTER, counter.value); },
          [&](const Gauge32& gauge) { return add_number(pdu, name, length, ASN_GAUGE, gauge.value); },
          [&](const TimeTicks& ticks) { return add_number(pdu, name, length, ASN_TIMETICKS, ticks.value); },
          [&](const OtherValue& other) {
            // Opaque carries plain bytes; other tags cannot be encoded from here.
            return other.type == AsnType::Opaque &&
                   snmp_pdu_add_variable(&pdu, name, length, ASN_OPAQUE, other.bytes.data(), other.bytes.size()) !=
                       nullptr;
          },
      },
      bind.value);
}

std::optional<IpAddress> source_address(const netsnmp_pdu& pdu) {
  if (pdu.transport_data == nullptr) return std::nullopt;
  const auto length = static_cast<std::size_t>(pdu.transport_data_length);
  const sockaddr_in* from = nullptr;
  // The size of the transport data tells which structure it holds. An address pair, indexed or
  // not, is read through netsnmp_addr_pair's remote_addr, and a bare sockaddr_in is read directly.
  // Any other size gives no address.
  if (length == sizeof(netsnmp_indexed_addr_pair) || length == sizeof(netsnmp_addr_pair)) {
    from = &static_cast<const netsnmp_addr_pair*>(pdu.transport_data)->remote_addr.sin;
  } else if (length == sizeof(sockaddr_in)) {
    from = static_cast<const sockaddr_in*>(pdu.transport_data);
  }
  // Any address family other than AF_INET gives no address.
  if (from == nullptr || from->sin_family != AF_INET) return std::nullopt;
  IpAddress address;
  std::memcpy(address.octets.data(), &from->sin_addr.s_addr, 4);
  return address;
}

std::string community_of(const netsnmp_pdu& pdu) {
  if (pdu.community == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(pdu.community), pdu.community_len);
}

bool plain_host(std::string_view host) {
  // A host may have at most 253 characters, each a letter, digit, dot, hyphen or underscore. A
  // colon, slash or space gets the text refused, so "unix:/tmp/agent" and "host name" both fail.
  return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_';
  });
}

std::string udp_endpoint(const std::string& host, std::uint16_t port) {
  return "udp:" + host + ":" + std::to_string(port);
}

}  // namespace tolmira::snmp::netsnmp
