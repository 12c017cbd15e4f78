#pragma once
// The agent's command line:
//   tolmira-agent --port N --mac 12HEXDIGITS --vendor N --os KIND --version 3|2 --root DIR
//                 [--allow-server ADDRESS|any]... [--user NAME] [--name TERMINAL]
//                 [--address ADDRESS]
// Port 0 lets the system choose a free port (the agent prints the one it
// listens on). ADDRESS, when given, is the one local IPv4 address the agent
// listens on (every address otherwise), so that several agents can share a
// port on the addresses of the loopback network. KIND is a two-letter
// operating-system word (NT, 95, CE, NW, 2K, XP, LX, HP, BD, AT, SN); DIR is the folder that stands for the terminal's disk. NAME
// is the user logged on at the terminal (none when not given). TERMINAL is
// the terminal's name, which discovery reports and searches by (this
// machine's host name when not given).
//
// The agent serves only the servers its configuration allows: the
// addresses of --allow-server, or, when none is given, those of the key
// AllowServer in section [Agent] of the file kAgentConfigFile in DIR
// (addresses separated by commas or spaces). Every other server's handshake
// is refused. "any" allows every server, an explicit choice that the agent
// reports at start; a configuration that allows no server is an error.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "protocol/agent/agent_packet.h"

struct AgentOptions {
  std::uint16_t port = 0;
  std::uint32_t address = 0;  // host order; 0: every local address
  AgentMac mac{};
  std::int32_t vendorId = 0;
  std::int32_t osKind = 0;
  AgentLayout layout = AgentLayout::version3;
  std::filesystem::path root;
  std::vector<std::uint32_t> allowedServers;  // host order
  bool anyServer = false;                     // "any": every server is served
  std::string user;                           // empty: no one is logged on
  std::string name;                           // the terminal's name
};

// The terminal's own configuration file, at the top of its disk.
inline constexpr const char* kAgentConfigFile = "tolmira-agent.ini";

// Whether the options allow the server at `address` (host order).
bool ServerAllowed(const AgentOptions& options, std::uint32_t address);

// The options, or a message that says what is wrong.
std::variant<AgentOptions, std::string> ParseAgentOptions(const std::vector<std::string>& arguments);
