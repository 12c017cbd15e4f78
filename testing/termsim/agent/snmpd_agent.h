#pragma once
// One unit's SNMP agent: net-snmp's own snmpd, serving version 1 and 2c on
// the unit's address and a port of its own, with the unit's communities
// (the read community may read, the write community may read and write),
// and its whole MIB from a pass_persist back end that the simulator runs.
// No other module of snmpd is started, so the back end answers for every
// variable. The agent ends with this object, or with the simulator.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolmira::termsim {

struct AgentSetup {
  std::filesystem::path folder;  // its configuration, log and state
  std::string address;
  std::uint16_t port = 0;
  std::string readCommunity;
  std::string writeCommunity;
  std::string backEnd;  // the back end's command line
};

class SnmpdAgent {
 public:
  // Starts snmpd; throws std::runtime_error when it cannot be started.
  explicit SnmpdAgent(const AgentSetup& setup);
  ~SnmpdAgent();
  SnmpdAgent(const SnmpdAgent&) = delete;
  SnmpdAgent& operator=(const SnmpdAgent&) = delete;

  // Whether snmpd has ended (it could not take its port, say).
  bool ended();

 private:
  pid_t pid_ = -1;
};

}  // namespace tolmira::termsim
