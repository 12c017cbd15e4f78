/*
 * Parses a control line of whitespace-separated words (a verb, a unit address, then arguments) and
 * returns a one-line reply that starts with "ok" or "error". run_control() finds the unit through
 * the simulator and passes both the words and the raw line to unit_command(). That function reads
 * or sets variables, injects or clears faults, sends a trap or changes power. A fault is added
 * only after all of its trailing options have parsed.
 */
#include "testing/termsim/wire/control.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

// Splits on any whitespace, so runs of spaces collapse; put reads its text from the raw line
// instead.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Matches exact lower-case words only; anything else gives nullopt.
std::optional<snmp::AsnType> parse_type(std::string_view word) {
  static const std::pair<std::string_view, snmp::AsnType> kTypes[] = {
      {"integer", snmp::AsnType::Integer},     {"octets", snmp::AsnType::OctetString},
      {"oid", snmp::AsnType::ObjectIdentifier}, {"ipaddress", snmp::AsnType::IpAddress},
      {"counter", snmp::AsnType::Counter32},   {"gauge", snmp::AsnType::Gauge32},
      {"timeticks", snmp::AsnType::TimeTicks}, {"null", snmp::AsnType::Null},
  };
  for (const auto& [name, type] : kTypes) {
    if (name == word) return type;
  }
  return std::nullopt;
}

// The words after the fault's own arguments: a scope and an OID filter.
std::string apply_fault_options(Unit& unit, Fault& fault, const std::vector<std::string>& words, std::size_t from) {
  // Options may come in any order, and the last scope wins. An unknown OID or a stray word returns
  // an error and does not add the fault, e.g. "fault ADDR silent get under=EntOidOS" silences
  // reads of that subtree.
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "get") {
      fault.scope = Scope::Get;
    } else if (word == "set") {
      fault.scope = Scope::Set;
    } else if (word == "any") {
      fault.scope = Scope::Any;
    } else if (word.rfind("under=", 0) == 0) {
      fault.under = unit.oid_of(word.substr(6));
      if (!fault.under) return "error unknown OID " + word.substr(6);
    } else {
      return "error unexpected " + word;
    }
  }
  unit.add_fault(fault);
  return "ok";
}

std::string fault_command(Unit& unit, const std::vector<std::string>& words) {
  // words[2] is the kind. "none" and "keep-addons" take nothing. "silent" reads options from word
  // 3. "status" and "wrongtype" take one argument and read options from word 4. "xfer-error" takes
  // only its number and ignores any later words.
  if (words.size() < 3) return "error fault needs a kind";
  const std::string& kind = words[2];
  Fault fault;
  if (kind == "none") {
    unit.clear_faults();
    return "ok";
  }
  if (kind == "keep-addons") {
    unit.keep_add_ons();
    return "ok";
  }
  if (kind == "silent") {
    fault.kind = Fault::Kind::Silent;
    return apply_fault_options(unit, fault, words, 3);
  }
  const auto argument = words.size() > 3 ? std::optional<std::string>(words[3]) : std::nullopt;
  if (kind == "status" || kind == "xfer-error") {
    const auto number = argument ? parse_number<long>(*argument) : std::nullopt;
    if (!number) return "error " + kind + " needs a number";
    if (kind == "xfer-error") {
      unit.set_transfer_error(*number);
      return "ok";
    }
    fault.kind = Fault::Kind::Status;
    fault.status = *number;
    return apply_fault_options(unit, fault, words, 4);
  }
  if (kind == "wrongtype") {
    const auto type = argument ? parse_type(*argument) : std::nullopt;
    if (!type) return "error wrongtype needs a type";
    fault.kind = Fault::Kind::WrongType;
    fault.type = *type;
    return apply_fault_options(unit, fault, words, 4);
  }
  return "error unknown fault " + kind;
}

std::string counters_text(const std::map<std::string, std::uint64_t>& counters) {
  std::string text = "ok";
  // Counters come in name order, e.g. "ok gets=3 sets=1"; with no counters the reply is just "ok".
  for (const auto& [name, count] : counters) text += " " + name + "=" + std::to_string(count);
  return text;
}

// The rest of the line after its first `words` words.
std::string_view rest_after(std::string_view line, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
    line.remove_prefix(std::min(line.size(), line.find(' ')));
  }
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  return line;
}

std::string unit_command(Simulator& simulator, Unit& unit, const std::vector<std::string>& words,
                         std::string_view line) {
  const std::string& verb = words[0];
  if (verb == "counters") return counters_text(unit.counters());
  if (verb == "fault") return fault_command(unit, words);
  if (verb == "value" || verb == "put") {
    if (words.size() < 3) return "error " + verb + " needs an OID";
    const auto oid = unit.oid_of(words[2]);
    if (!oid) return "error unknown OID " + words[2];
    if (verb == "put") return unit.put(*oid, rest_after(line, 3)) ? "ok" : "error cannot set " + words[2];
    const auto value = unit.value(*oid);
    return value ? "ok " + value_text(*value) : "error no variable " + words[2];
  }
  if (verb == "trap") {
    // Every word after the address must be a number: the generic and specific numbers, then
    // values. The nth value is bound as an INTEGER at sysObjectID.99.n, e.g. "trap ADDR 6 1 7 8"
    // sends 6/1 with .99.1 = 7 and .99.2 = 8.
    std::vector<long> numbers;
    for (std::size_t i = 2; i < words.size(); ++i) {
      const auto number = parse_number<long>(words[i]);
      if (!number) return "error not a number: " + words[i];
      numbers.push_back(*number);
    }
    if (numbers.size() < 2) return "error trap needs generic and specific numbers";
    snmp::VarBindList bindings;
    for (std::size_t i = 2; i < numbers.size(); ++i) {
      snmp::Oid name = unit.sys_object_id();
      name.insert(name.end(), {99, static_cast<std::uint32_t>(i - 1)});
      bindings.push_back({name, static_cast<std::int32_t>(numbers[i])});
    }
    simulator.send_trap(unit, numbers[0], numbers[1], bindings);
    return "ok";
  }
  // Off shuts the unit down until woken; on is left to the simulator's wake().
  if (verb == "power" && words.size() == 3 && (words[2] == "off" || words[2] == "on")) {
    if (words[2] == "off") {
      unit.go_down(true);
    } else {
      simulator.wake(unit);
    }
    return "ok";
  }
  return "error unknown command " + verb;
}

}  // namespace

std::string value_text(const snmp::Value& value) {
  return std::visit(
      snmp::Overloaded{
          [](const snmp::Null&) { return std::string("null"); },
          [](const std::int32_t& n) { return std::to_string(n); },
          [](const snmp::OctetString& bytes) {
            // Printable text, including the empty string, comes back as it is; otherwise every
            // byte becomes an upper-case hex pair with no separator, e.g. bytes 0x00 0x1A give
            // "001A".
            if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return std::isprint(c) != 0; })) {
              return bytes;
            }
            std::string hex;
            for (const unsigned char c : bytes) {
              char pair[3];
              std::snprintf(pair, sizeof pair, "%02X", c);
              hex += pair;
            }
            return hex;
          },
          [](const snmp::Oid& oid) { return "." + snmp::SnmpUtilOidToA(oid); },
          [](const snmp::IpAddress& ip) {
            return std::to_string(ip.octets[0]) + "." + std::to_string(ip.octets[1]) + "." +
                   std::to_string(ip.octets[2]) + "." + std::to_string(ip.octets[3]);
          },
          [](const snmp::Counter32& c) { return std::to_string(c.value); },
          [](const snmp::Gauge32& g) { return std::to_string(g.value); },
          [](const snmp::TimeTicks& t) { return std::to_string(t.value); },
          [](const snmp::OtherValue& other) { return "type " + std::to_string(static_cast<int>(other.type)); },
      },
      value);
}

std::string run_control(Simulator& simulator, std::string_view line) {
  const std::vector<std::string> words = split(line);
  if (words.empty()) return "error empty command";
  // Every command names a unit second; "counters *" is the only one answered from the simulator's
  // totals.
  if (words.size() < 2) return "error " + words[0] + " needs a unit address";
  if (words[0] == "counters" && words[1] == "*") return counters_text(simulator.totals());
  std::string reply;
  // with_unit() returns false when no unit answers at that address, and the reply is then an
  // error.
  const bool found = simulator.with_unit(words[1], [&](Unit& unit) {
    reply = unit_command(simulator, unit, words, line);
  });
  return found ? reply : "error no unit at " + words[1];
}

}  // namespace tolmira::termsim
