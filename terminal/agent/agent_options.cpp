#include "terminal/agent/agent_options.h"

#include <charconv>
#include <map>
#include <system_error>

#include "platform/net/address.h"
#include "protocol/agent/agent_codes.h"

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::variant<AgentOptions, std::string> ParseAgentOptions(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> given;
  AgentOptions options;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    if (i + 1 >= arguments.size()) return "missing value after " + name;
    const std::string& value = arguments[i + 1];
    if (name == "--allow-server") {
      const auto address = tolmira::net::parse_ipv4(value);
      if (!address) return "--allow-server needs an IPv4 address, not \"" + value + "\"";
      options.allowedServers.push_back(*address);
      continue;
    }
    if (name == "--user") {
      if (value.empty()) return "--user needs a name";
      options.user = value;
      continue;
    }
    if (name != "--port" && name != "--mac" && name != "--vendor" && name != "--os" && name != "--version" &&
        name != "--root") {
      return "unknown option " + name;
    }
    if (!given.emplace(name, value).second) return name + " given twice";
  }
  for (const char* required : {"--port", "--mac", "--vendor", "--os", "--version", "--root"}) {
    if (!given.count(required)) return std::string("missing ") + required;
  }

  if (!ParseNumber(given["--port"], options.port)) return "--port needs a number from 0 to 65535";
  const auto mac = ParseAgentMac(given["--mac"]);
  if (!mac) return "--mac needs 12 hexadecimal digits";
  options.mac = *mac;
  if (!ParseNumber(given["--vendor"], options.vendorId)) return "--vendor needs a number";
  const auto kind = AgentOsKindFromText(given["--os"]);
  if (!kind) return "--os needs one of NT, 95, CE, NW, 2K, XP, LX, HP, BD, AT, SN";
  options.osKind = *kind;
  if (given["--version"] == "3") {
    options.layout = AgentLayout::version3;
  } else if (given["--version"] == "2") {
    options.layout = AgentLayout::version2;
  } else {
    return "--version needs 3 or 2";
  }
  std::error_code error;
  if (!std::filesystem::is_directory(given["--root"], error)) return "--root needs an existing folder";
  options.root = std::filesystem::canonical(given["--root"], error);
  if (error) return "--root cannot be resolved: " + error.message();
  return options;
}
