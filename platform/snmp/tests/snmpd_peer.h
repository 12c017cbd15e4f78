#pragma once
// A real net-snmp agent for the tests: snmpd started on a free loopback port
// with its own configuration and state in a temporary folder, a read-only
// and a read-write community, and no MIB files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "testing/termsim/process/piped_child.h"

namespace tolmira::snmp::test {

class SnmpdPeer {
 public:
  static constexpr const char* kReadCommunity = "tolmira-ro";
  static constexpr const char* kWriteCommunity = "tolmira-rw";

  // Throws std::runtime_error when snmpd cannot be started.
  SnmpdPeer();
  ~SnmpdPeer();

  std::uint16_t port() const { return port_; }
  std::string agent() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path directory_;
  std::uint16_t port_ = 0;
  std::unique_ptr<tolmira::testing::ChildProcess> process_;
};

// A UDP port on 127.0.0.1 that nobody used a moment ago.
std::uint16_t free_udp_port();

}  // namespace tolmira::snmp::test
