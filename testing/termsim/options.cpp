/*
 * Turns the simulator's arguments into SimOptions. Each flag but --no-control consumes the
 * following argument, and --unit values are split on commas into a UnitSetup. After the loop, the
 * MGT.INI path and at least one unit are required. Failures come back as a message with no command
 * line rather than as exceptions.
 */
#include "testing/termsim/options.h"

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

// ADDR,MAC[,key=value...]
std::optional<UnitSetup> parse_unit(const std::string& text, std::string& error) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  UnitSetup unit;
  const auto mac = parts.size() >= 2 ? parse_mac(parts[1]) : std::nullopt;
  if (parts[0].empty() || !mac) {
    error = "a unit needs ADDR,MAC: " + text;
    return std::nullopt;
  }
  unit.address = parts[0];
  unit.mac = *mac;
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    const std::string key = parts[i].substr(0, equals);
    // A part without '=' is taken as a key with an empty value.
    const std::string value = equals == std::string::npos ? std::string() : parts[i].substr(equals + 1);
    if (key == "model") {
      unit.model = value;
    } else if (key == "name") {
      unit.name = value;
    } else if (key == "build") {
      unit.build = value;
    } else if (key == "os") {
      unit.os = value;
    } else if (key == "platform") {
      unit.platform = value;
    } else if (key == "domain") {
      unit.domain = value;
    } else if (key == "kver" && value == "none") {
      unit.kver = false;
    } else if (key == "restart" && value == "held") {
      unit.holdRestart = true;
    } else if (const auto ram = parse_number<unsigned>(value); key == "ram" && ram) {
      unit.ramMb = *ram;
    } else if (const auto vendor = parse_number<unsigned>(value); key == "vendor" && vendor) {
      unit.vendor = *vendor;
    } else if (const auto id = parse_number<unsigned>(value); key == "platformid" && id) {
      unit.platformId = *id;
    } else {
      error = "unknown unit setting " + parts[i];
      return std::nullopt;
    }
  }
  return unit;
}

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  SimOptions& options = result.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    if (flag == "--no-control") {
      result.control = false;
      continue;
    }
    // A flag left without a value is an error even when the flag is unknown.
    if (i + 1 >= arguments.size()) return {std::nullopt, flag + " needs a value"};
    const std::string& value = arguments[++i];
    std::optional<std::uint16_t> port;
    if (flag == "--mgt-ini") {
      options.mgtIni = value;
    } else if (flag == "--unit") {
      std::string error;
      auto unit = parse_unit(value, error);
      if (!unit) return {std::nullopt, error};
      options.units.push_back(std::move(*unit));
    } else if (flag == "--snmp-port" && (port = parse_number<std::uint16_t>(value))) {
      options.snmpPort = *port;
    } else if (flag == "--probe-port" && (port = parse_number<std::uint16_t>(value))) {
      options.probePort = *port;
    } else if (flag == "--wol-port" && (port = parse_number<std::uint16_t>(value))) {
      options.wolPort = *port;
    } else if (flag == "--trap-port" && (port = parse_number<std::uint16_t>(value))) {
      options.trapPort = *port;
    } else if (flag == "--broadcast") {
      options.broadcast = value;
    } else if (const auto delay = parse_number<unsigned>(value); flag == "--trap-delay-ms" && delay) {
      options.trapDelay = std::chrono::milliseconds(*delay);
    } else if (flag == "--get-community") {
      options.communities.get = value;
    } else if (flag == "--set-community") {
      options.communities.set = value;
    } else if (flag == "--trap-community") {
      options.trapCommunity = value;
    } else {
      return {std::nullopt, "unknown or malformed option " + flag + " " + value};
    }
  }
  if (options.mgtIni.empty()) return {std::nullopt, "--mgt-ini is required"};
  if (options.units.empty()) return {std::nullopt, "at least one --unit is required"};
  return {std::move(result), {}};
}

}  // namespace tolmira::termsim
