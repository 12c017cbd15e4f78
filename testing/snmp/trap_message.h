/*
 * Encodes SNMPv1 trap messages in BER by nesting tag-length-value pieces. Integers take their
 * shortest two's-complement form. Object identifiers fold their first two arcs into one byte and
 * write later arcs in base 128. EnterpriseTrapMessage wraps these into a message with version 0
 * and community "public".
 */
#pragma once
// SNMP v1 trap messages in BER, built by hand for senders faster than
// snmptrap, for the trap service's tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmira::testing {

inline std::string BerTlv(std::uint8_t tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  // Lengths below 128 take one byte; longer ones use the long form 0x82 followed by two length
  // bytes, so 300 gives 82 01 2C.
  if (content.size() < 0x80) {
    out += static_cast<char>(content.size());
  } else {
    out += static_cast<char>(0x82);
    out += static_cast<char>(content.size() >> 8);
    out += static_cast<char>(content.size() & 0xFF);
  }
  return out + content;
}

inline std::string BerInteger(std::int32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  // Leading bytes that only repeat the sign are dropped: 5 becomes 05, 128 stays 00 80, and -1
  // becomes FF.
  while (bytes.size() > 1 && ((bytes[0] == 0 && !(bytes[1] & 0x80)) || (bytes[0] == '\xFF' && (bytes[1] & 0x80)))) {
    bytes.erase(0, 1);
  }
  return BerTlv(0x02, bytes);
}

inline std::string BerObjectId(const std::vector<std::uint32_t>& arcs) {
  // 1.3 gives 43 (1*40+3); each later arc is split into 7-bit groups, high groups first with bit 7
  // set, so 32473 gives 81 FD 59.
  std::string bytes(1, static_cast<char>(arcs[0] * 40 + arcs[1]));
  for (std::size_t i = 2; i < arcs.size(); ++i) {
    std::string arc(1, static_cast<char>(arcs[i] & 0x7F));
    for (std::uint32_t rest = arcs[i] >> 7; rest != 0; rest >>= 7) arc.insert(0, 1, static_cast<char>(0x80 | (rest & 0x7F)));
    bytes += arc;
  }
  return BerTlv(0x06, bytes);
}

// An enterprise-specific trap 6/7 of the agent (community "public") whose
// first binding is the INTEGER `code`.
inline std::string EnterpriseTrapMessage(const std::array<std::uint8_t, 4>& agent, std::int32_t code) {
  const std::string binding = BerTlv(0x30, BerObjectId({1, 3, 6, 1, 4, 1, 32473, 9, 1}) + BerInteger(code));
  // The PDU holds the enterprise OID, the agent address (tag 0x40), generic trap 6, specific trap
  // 7, a time stamp of 0 (tag 0x43) and the bindings; tag 0xA4 marks a v1 trap PDU.
  const std::string pdu = BerObjectId({1, 3, 6, 1, 4, 1, 32473, 1, 1, 1}) +
                          BerTlv(0x40, std::string(agent.begin(), agent.end())) + BerInteger(6) + BerInteger(7) +
                          BerTlv(0x43, std::string(1, '\0')) + BerTlv(0x30, binding);
  return BerTlv(0x30, BerInteger(0) + BerTlv(0x04, "public") + BerTlv(0xA4, pdu));
}

}  // namespace tolmira::testing
