/*
 * Sets up the management service's parts for a test. The constructor copies the simulator's
 * MGT.INI into the repository and fills init_ with community names, a 2000 timeout and no retries.
 * It then clears the stored parameters and creates the trap store and the MAC/IP table. The
 * destructor stops discovery and the listener before releasing those tables and removes the two
 * port variables. Helpers turn MAC text, dotted addresses and ranges into the service's types.
 */
#include "testing/mgmt/hovlet_fixture.h"

#include <arpa/inet.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/commands/rpc/MGTRpcRecords.h"
#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/service/trap/TrapStore.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "platform/profile/profile.h"
#include "testing/snmp/snmpd_peer.h"
#include "platform/text/bounded_copy.h"

namespace hovlet_testing {

MacAddress Mac(std::string_view twelveDigits) {
  unsigned char bytes[6] = {};
  // When the text does not parse, the expectation fails and the MAC that comes back is all zeros.
  EXPECT_TRUE(TextToMac(twelveDigits, bytes)) << twelveDigits;
  MacAddress mac;
  std::copy(std::begin(bytes), std::end(bytes), mac.begin());
  return mac;
}

std::uint32_t Address(const char* dotted) { return inet_addr(dotted); }

IPRange Range(const char* begin, const char* end) {
  IPRange range{};
  tolmira::text::copy_bounded(range.begin, begin);
  tolmira::text::copy_bounded(range.end, end);
  return range;
}

HovletTest::HovletTest() {
  WriteRepositoryFile("MGT.INI", cobbrel_testing::ReadFile(tolmira::testing::termsim_fixture_mgt_ini()));
  tolmira::text::copy_bounded(init_.SNMPGETCMNT, "public");
  tolmira::text::copy_bounded(init_.SNMPSETCMNT, "private");
  init_.SNMPQRYTIMEOUT = 2000;
  init_.SNMPQRYRTRY = 0;
  ClearStoredParameters();
  EXPECT_TRUE(CreateTrapStore());
  InitMacIpTable();
}

HovletTest::~HovletTest() {
  // Discovery and the trap listener are stopped before the tables and the trap store are released.
  StopDiscovery();
  StopTrapListener();
  ClearStoredParameters();
  TermMacIpTable();
  ReleaseTrapStore();
  unsetenv("TOLMIRA_SNMP_AGENT_PORT");
  unsetenv("TOLMIRA_SNMP_TRAP_PORT");
}

void HovletTest::SetIniValue(std::string_view section, std::string_view key, std::string_view value) {
  ASSERT_EQ(tolmira::profile::write_string(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), section, key, value),
            ERROR_SUCCESS);
}

void HovletTest::StartTermsim(const std::vector<tolmira::testing::TermsimUnit>& units,
                              const tolmira::net::testing::NetworkNamespace* netns) {
  tolmira::testing::TermsimOptions options;
  options.units = units;
  options.trapPort = 9;  // discard: the tests send their traps themselves
  // The previous simulator is destroyed before the new one is built, so two never run at once.
  sim_.reset();
  if (netns != nullptr) {
    // Building the simulator inside the namespace places its sockets in that namespace.
    sim_ = netns->inside([&] { return std::make_unique<tolmira::testing::Termsim>(options); });
  } else {
    sim_ = std::make_unique<tolmira::testing::Termsim>(options);
  }
  // The agent port reaches the SNMP layer through this variable, which the destructor removes.
  setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
}

int HovletTest::Store(const std::vector<std::string>& subnets, const std::vector<IPRange>& ranges) {
  return Hovlet::MGTInit_RPC(EncodeParameterBlock(init_), PackSubnetList(subnets), PackRangeList(ranges), &err_);
}

std::uint16_t HovletTest::StartListener() {
  const std::uint16_t port = tolmira::snmp::test::free_udp_port();
  // The trap port is set in the environment before StartTrapListener runs, and the destructor
  // removes it.
  setenv("TOLMIRA_SNMP_TRAP_PORT", std::to_string(port).c_str(), 1);
  EXPECT_TRUE(StartTrapListener());
  EXPECT_TRUE(WaitTrapListenerReady(std::chrono::seconds(60)));
  return port;
}

bool RunTool(const std::vector<std::string>& argv) {
  tolmira::testing::ChildProcess tool(argv);
  tool.close_input();
  const auto status = tool.wait(std::chrono::seconds(30));
  // A wait that times out, a child ended by a signal, or a nonzero exit status all give false.
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace hovlet_testing
