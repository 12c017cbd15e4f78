#pragma once
// The line protocol between snmpd and a pass_persist back end, as
// snmpd.conf(5) gives it: snmpd writes "PING", or "get"/"getnext" and an OID,
// or "set", an OID and "TYPE VALUE" (a text in double quotes, octets as
// quoted hexadecimal pairs); the back end answers "PONG", a variable as its
// OID, type and value on three lines (or "NONE"), "DONE", or an error word.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/asn_types.h"

namespace tolmira::termsim {

struct PassRequest {
  enum class Kind { Ping, Get, GetNext, Set };
  Kind kind = Kind::Ping;
  snmp::Oid oid;
  // Set only: the value, none when its type or text cannot be read.
  std::optional<snmp::Value> value;
};

// Cuts what snmpd wrote into requests, keeping an unfinished one for later.
class PassReader {
 public:
  void feed(std::string_view text);
  // The next whole request; none until one is complete. Lines that make no
  // request are skipped.
  std::optional<PassRequest> next();

 private:
  std::deque<std::string> lines_;
  std::string partial_;
};

inline constexpr std::string_view kPassPong = "PONG\n";
inline constexpr std::string_view kPassNone = "NONE\n";
inline constexpr std::string_view kPassDone = "DONE\n";
// The errors snmpd turns into error statuses: not writable (a version 1
// request sees noSuchName), wrong type and inconsistent value (badValue).
inline constexpr std::string_view kPassNotWritable = "not-writable\n";
inline constexpr std::string_view kPassWrongType = "wrong-type\n";
inline constexpr std::string_view kPassInconsistent = "inconsistent-value\n";

// A variable's answer; "NONE" for a value the protocol cannot carry.
std::string pass_variable(const snmp::VarBind& bind);

// The value of a set line's "TYPE VALUE".
std::optional<snmp::Value> parse_pass_value(std::string_view line);

}  // namespace tolmira::termsim
