/*
 * Speaks the line-based pass_persist protocol of snmpd for the simulator. PassReader gathers input
 * into whole lines and turns them into requests, parse_pass_value reads the type-and-value line of
 * a set, and pass_variable writes a variable back as name, type and value lines. OIDs are written
 * with a leading dot, and input OIDs must carry one. Strings that are not all printable ASCII go
 * out as hex pairs, and the octet type reads that same form back.
 */
#include "testing/termsim/agent/pass_persist.h"

#include <arpa/inet.h>

#include <cstdio>

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

std::optional<snmp::Oid> parse_oid(std::string_view text) {
  // An OID without a leading dot is refused: "1.3.6" gives nothing, while ".1.3.6" is converted.
  if (text.empty() || text.front() != '.') return std::nullopt;
  return snmp::SnmpMgrStrToOid(text);
}

std::string dotted(const snmp::Oid& oid) { return "." + snmp::SnmpUtilOidToA(oid); }

bool printable(const std::string& bytes) {
  for (const unsigned char c : bytes) {
    // Only bytes 0x20 to 0x7E count, so a string holding a newline, which would split the reply's
    // lines, goes out as octets.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string hex_pairs(const std::string& bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    char pair[4];
    // Each byte becomes two upper-case hex digits, space separated, so "A\n" gives "41 0A".
    std::snprintf(pair, sizeof pair, "%02X", c);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

std::optional<std::string> from_hex_pairs(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (const char c : text) {
    if (c == ' ') continue;
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    // Digits pair up whatever the spacing, so "410A" and "41 0A" both give "A\n"; an odd number of
    // digits or a non-hex character fails.
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::string_view unquoted(std::string_view text) {
  // Only a pair of surrounding quotes is stripped, so "\"ab\"" gives ab, while a lone quote stays.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

void PassReader::feed(std::string_view text) {
  partial_.append(text);
  // Only complete lines leave partial_, and the rest waits for a later feed.
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
}

std::optional<PassRequest> PassReader::next() {
  while (!lines_.empty()) {
    const std::string command = lines_.front();
    // set takes three lines, get and getnext two, and anything else one. Until all of a request's
    // lines have arrived nothing is consumed, so next can be called again after more feed.
    const std::size_t needed = command == "set" ? 3 : (command == "get" || command == "getnext") ? 2 : 1;
    if (lines_.size() < needed) return std::nullopt;
    PassRequest request;
    std::optional<snmp::Oid> oid;
    if (needed > 1) oid = parse_oid(lines_[1]);
    if (command == "set") {
      request.kind = PassRequest::Kind::Set;
      // A value line that does not parse leaves request.value empty, and the request is still
      // returned.
      request.value = parse_pass_value(lines_[2]);
    } else if (command == "getnext") {
      request.kind = PassRequest::Kind::GetNext;
    } else if (command == "get") {
      request.kind = PassRequest::Kind::Get;
    }
    for (std::size_t i = 0; i < needed; ++i) lines_.pop_front();
    // PING is returned with the kind left at its default and no OID.
    if (command == "PING") return request;
    // Unknown one-line commands, and requests whose OID line fails to parse, are dropped once
    // their lines are consumed; the loop then reads on.
    if (needed == 1 || !oid) continue;
    request.oid = std::move(*oid);
    return request;
  }
  return std::nullopt;
}

std::string pass_variable(const snmp::VarBind& bind) {
  const auto typed = std::visit(
      snmp::Overloaded{
          [](std::int32_t n) -> std::optional<std::string> { return "integer\n" + std::to_string(n); },
          [](const snmp::OctetString& s) -> std::optional<std::string> {
            // A printable string goes out as is, e.g. "string\nabc"; any other goes out as hex
            // pairs, e.g. "octet\n61 0A".
            return printable(s) ? "string\n" + s : "octet\n" + hex_pairs(s);
          },
          [](const snmp::Oid& o) -> std::optional<std::string> { return "objectid\n" + dotted(o); },
          [](const snmp::IpAddress& a) -> std::optional<std::string> {
            return "ipaddress\n" + std::to_string(a.octets[0]) + "." + std::to_string(a.octets[1]) + "." +
                   std::to_string(a.octets[2]) + "." + std::to_string(a.octets[3]);
          },
          [](snmp::Counter32 c) -> std::optional<std::string> { return "counter\n" + std::to_string(c.value); },
          [](snmp::Gauge32 g) -> std::optional<std::string> { return "gauge\n" + std::to_string(g.value); },
          [](snmp::TimeTicks t) -> std::optional<std::string> { return "timeticks\n" + std::to_string(t.value); },
          [](const auto&) -> std::optional<std::string> { return std::nullopt; },
      },
      bind.value);
  // A value of any type without a case above gives no typed text, and the reply is kPassNone
  // instead of three lines.
  if (!typed) return std::string(kPassNone);
  return dotted(bind.name) + "\n" + *typed + "\n";
}

std::optional<snmp::Value> parse_pass_value(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view type = line.substr(0, space);
  // The value text is everything after the first space, without surrounding quotes; a line with no
  // space gives an empty value text.
  const std::string_view text = space == std::string_view::npos ? std::string_view() : unquoted(line.substr(space + 1));
  if (type == "string") return snmp::Value(snmp::OctetString(text));
  if (type == "octet") {
    const auto bytes = from_hex_pairs(text);
    if (!bytes) return std::nullopt;
    return snmp::Value(*bytes);
  }
  if (type == "integer") {
    const auto n = parse_number<std::int32_t>(text);
    if (!n) return std::nullopt;
    return snmp::Value(*n);
  }
  if (type == "objectid") {
    const auto oid = parse_oid(text);
    if (!oid) return std::nullopt;
    return snmp::Value(*oid);
  }
  if (type == "ipaddress") {
    in_addr address{};
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1) return std::nullopt;
    snmp::IpAddress ip;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
    for (int i = 0; i < 4; ++i) ip.octets[i] = bytes[i];
    return snmp::Value(ip);
  }
  // Counter, gauge and timeticks share one unsigned 32-bit parse; an unknown type reaches it too
  // and ends with nothing even when its number parses.
  const auto n = parse_number<std::uint32_t>(text);
  if (!n) return std::nullopt;
  if (type == "counter") return snmp::Value(snmp::Counter32{*n});
  if (type == "gauge") return snmp::Value(snmp::Gauge32{*n});
  if (type == "timeticks") return snmp::Value(snmp::TimeTicks{*n});
  return std::nullopt;
}

}  // namespace tolmira::termsim
