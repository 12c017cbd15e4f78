/*
 * Turns the agent's command line into AgentOptions or an error message. Arguments are read as
 * name-value pairs. Repeatable and free-form options are applied at once. The six required ones
 * are first collected in a map, so duplicates and missing ones are reported before any value is
 * parsed. After the disk root is resolved, an empty allow list falls back to the configuration
 * file there, and a result that still allows nothing is an error. ServerAllowed is the check
 * AgentDiscovery applies to each sender's address.
 */
#include "terminal/agent/agent_options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/net/address.h"
#include "platform/profile/profile.h"
#include "protocol/agent/agent_codes.h"
#include "protocol/agent/discovery_datagram.h"

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  // The whole text must be consumed: "80x" and "" fail, and a value too large for `Number` fails
  // as out of range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Adds one --allow-server value or one address of the configuration file.
bool AllowServer(const std::string& value, AgentOptions& options) {
  // Only the exact lowercase word "any" allows every server.
  if (value == "any") {
    options.anyServer = true;
    return true;
  }
  const auto address = tolmira::net::parse_ipv4(value);
  // An address given twice is simply stored twice.
  if (address) options.allowedServers.push_back(*address);
  return address.has_value();
}

// The servers that the configuration file at the top of the disk allows.
std::optional<std::string> ReadConfiguredServers(AgentOptions& options) {
  const std::filesystem::path file = options.root / kAgentConfigFile;
  std::string list = tolmira::profile::read_string(tolmira::fs::PathText(file), "Agent", "AllowServer");
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream words(list);
  for (std::string word; words >> word;) {
    // The first bad word stops the read with a message; addresses added before it stay in the
    // options.
    if (!AllowServer(word, options)) {
      return "AllowServer in " + file.string() + " names \"" + word + "\", not an IPv4 address or any";
    }
  }
  return std::nullopt;
}

// This machine's host name, the terminal's name unless --name gives one.
std::string HostName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even if the name is cut. A
  // failure gives an empty name.
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

}  // namespace

bool ServerAllowed(const AgentOptions& options, std::uint32_t address) {
  return options.anyServer || std::find(options.allowedServers.begin(), options.allowedServers.end(), address) !=
                                  options.allowedServers.end();
}

std::variant<AgentOptions, std::string> ParseAgentOptions(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> given;
  AgentOptions options;
  // Arguments go in pairs, so an odd count ends in "missing value".
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    if (i + 1 >= arguments.size()) return "missing value after " + name;
    const std::string& value = arguments[i + 1];
    if (name == "--allow-server") {
      if (!AllowServer(value, options)) return "--allow-server needs an IPv4 address or any, not \"" + value + "\"";
      continue;
    }
    if (name == "--address") {
      const auto address = tolmira::net::parse_ipv4(value);
      if (!address) return "--address needs an IPv4 address, not \"" + value + "\"";
      options.address = *address;
      continue;
    }
    if (name == "--user") {
      if (value.empty()) return "--user needs a name";
      options.user = value;
      continue;
    }
    if (name == "--name") {
      if (value.empty() || value.size() > kDiscoveryTextMax) return "--name needs a name of 1 to 511 characters";
      options.name = value;
      continue;
    }
    // Any other unknown name is rejected; the six required names go on to the map.
    if (name != "--port" && name != "--mac" && name != "--vendor" && name != "--os" && name != "--version" &&
        name != "--root") {
      return "unknown option " + name;
    }
    // emplace fails on a repeated name, which is reported as given twice.
    if (!given.emplace(name, value).second) return name + " given twice";
  }
  for (const char* required : {"--port", "--mac", "--vendor", "--os", "--version", "--root"}) {
    if (!given.count(required)) return std::string("missing ") + required;
  }

  // For example, "--port 0" is accepted and lets the system choose the port.
  if (!ParseNumber(given["--port"], options.port)) return "--port needs a number from 0 to 65535";
  const auto mac = ParseAgentMac(given["--mac"]);
  if (!mac) return "--mac needs 12 hexadecimal digits";
  options.mac = *mac;
  if (!ParseNumber(given["--vendor"], options.vendorId)) return "--vendor needs a number";
  const auto kind = AgentOsKindFromText(given["--os"]);
  if (!kind) return "--os needs one of NT, 95, CE, NW, 2K, XP, LX, HP, BD, AT, SN";
  options.osKind = *kind;
  // Only the exact texts "3" and "2" are accepted.
  if (given["--version"] == "3") {
    options.layout = AgentLayout::version3;
  } else if (given["--version"] == "2") {
    options.layout = AgentLayout::version2;
  } else {
    return "--version needs 3 or 2";
  }
  std::error_code error;
  // The folder is checked first, so canonical only runs on an existing directory and yields its
  // absolute path with links resolved.
  if (!std::filesystem::is_directory(given["--root"], error)) return "--root needs an existing folder";
  options.root = std::filesystem::canonical(given["--root"], error);
  if (error) return "--root cannot be resolved: " + error.message();
  // --name wins; otherwise the host name is used, which is empty if gethostname failed.
  if (options.name.empty()) options.name = HostName();
  // The file is read only when the command line allows nothing, so any --allow-server replaces the
  // file's list entirely.
  if (options.allowedServers.empty() && !options.anyServer) {
    if (const auto wrong = ReadConfiguredServers(options)) return *wrong;
  }
  // This is checked again because the file may be missing or list no address.
  if (options.allowedServers.empty() && !options.anyServer) {
    return std::string("no server is allowed: give --allow-server ADDRESS (or any), or AllowServer in [Agent] of ") +
           kAgentConfigFile + " in the --root folder";
  }
  return options;
}
