#pragma once
// The agent's command line:
//   tolmira-agent --port N --mac 12HEXDIGITS --vendor N --os KIND --version 3|2 --root DIR
//                 [--allow-server ADDRESS]... [--user NAME]
// Port 0 lets the system choose a free port (the agent prints the one it
// listens on). KIND is a two-letter operating-system word (NT, 95, CE, NW, 2K, XP, LX, HP,
// BD, AT, SN); DIR is the folder that stands for the terminal's disk. With
// --allow-server, only servers at the given addresses are served; the
// handshake of any other is refused. NAME is the user logged on at the
// terminal (none when not given).

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "protocol/agent/agent_packet.h"

struct AgentOptions {
  std::uint16_t port = 0;
  AgentMac mac{};
  std::int32_t vendorId = 0;
  std::int32_t osKind = 0;
  AgentLayout layout = AgentLayout::version3;
  std::filesystem::path root;
  std::vector<std::uint32_t> allowedServers;  // host order; empty: any
  std::string user;                           // empty: no one is logged on
};

// The options, or a message that says what is wrong.
std::variant<AgentOptions, std::string> ParseAgentOptions(const std::vector<std::string>& arguments);
