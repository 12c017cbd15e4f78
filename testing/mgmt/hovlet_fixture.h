#pragma once
// The management service's parts in a test: a private platform root with
// the repository C:\Repository holding the simulator's MGT.INI, the shared
// tables of the program, and simulated terminals on loopback addresses (or
// inside a network namespace of the test's own). Each test ends with no
// listener, no discovery, no stored parameters and no tables.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "testing/netns/network_namespace.h"
#include "testing/termsim/process/termsim_process.h"

namespace hovlet_testing {

MacAddress Mac(std::string_view twelveDigits);
// A dotted address in network byte order, as the tables hold it.
std::uint32_t Address(const char* dotted);
IPRange Range(const char* begin, const char* end);

class HovletTest : public cobbrel_testing::CobbrelTest {
 protected:
  HovletTest();
  ~HovletTest() override;

  // Sets [section] key of the repository's MGT.INI.
  void SetIniValue(std::string_view section, std::string_view key, std::string_view value);

  // Starts the simulator with the units (inside the namespace when one is
  // given) and points the SNMP layer at its port.
  void StartTermsim(const std::vector<tolmira::testing::TermsimUnit>& units,
                    const tolmira::net::testing::NetworkNamespace* netns = nullptr);

  // Stores init_ and the lists through the service's manager: its result.
  int Store(const std::vector<std::string>& subnets, const std::vector<IPRange>& ranges);

  // Starts the trap listener on a free port and waits until it takes
  // traps: the port.
  std::uint16_t StartListener();

  std::unique_ptr<tolmira::testing::Termsim> sim_;
  ErrorStruct err_{};
};

// Runs a program (a net-snmp tool) to its end: true when it exited with 0.
bool RunTool(const std::vector<std::string>& argv);

}  // namespace hovlet_testing
