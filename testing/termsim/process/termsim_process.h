#pragma once
// Runs the terminal simulator for a test: starts termsim with the units and
// ports asked for, waits for its "listening" line and speaks its control
// commands (see control.h). Ends it with SIGTERM when the test is done.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process/child_process.h"

namespace tolmira::testing {

struct TermsimUnit {
  std::string address;  // 127.0.0.x
  std::string mac;      // 12 hexadecimal digits
  std::string model = "KLX4100";
  std::vector<std::string> settings;  // further "key=value" unit settings
};

struct TermsimOptions {
  std::filesystem::path mgtIni;  // default: the fixture beside the simulator's sources
  std::vector<TermsimUnit> units;
  std::uint16_t snmpPort = 0;   // 0: a free port
  std::uint16_t probePort = 0;  // 0: a free port (use mgtIniPorts for MGT.INI's)
  std::uint16_t wolPort = 0;
  bool mgtIniPorts = false;     // take the discovery and wake-up ports from MGT.INI
  std::uint16_t trapPort = 0;   // 0: traps go to port 162
  std::chrono::milliseconds trapDelay{1000};
  std::vector<std::string> extraArguments;
};

// The fixture MGT.INI whose numbers the simulator answers by default.
std::filesystem::path termsim_fixture_mgt_ini();

class Termsim {
 public:
  // Throws std::runtime_error when the simulator does not start listening.
  explicit Termsim(const TermsimOptions& options);

  std::uint16_t snmp_port() const { return snmp_port_; }
  std::uint16_t probe_port() const { return probe_port_; }
  std::uint16_t wol_port() const { return wol_port_; }

  // Sends one control command and returns its reply line ("" when none came).
  std::string command(std::string_view line);
  // The unit's counters ("*" for the simulator's totals); a missing name
  // counts 0.
  std::map<std::string, std::uint64_t> counters(std::string_view address);

  // Ends it with SIGTERM: its wait status.
  int stop();
  // Ends its input, which ends it too: its wait status, none after the time.
  std::optional<int> close_control(std::chrono::milliseconds timeout);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t snmp_port_ = 0;
  std::uint16_t probe_port_ = 0;
  std::uint16_t wol_port_ = 0;
};

}  // namespace tolmira::testing
