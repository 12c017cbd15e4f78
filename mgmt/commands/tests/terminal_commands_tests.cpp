// The commands through ProcCommand against the management service's parts
// (trap listener, trap store, address table, RPC server) and simulated
// terminals on loopback addresses; the shut-down that succeeds runs in a
// network namespace whose loopback answers no ping.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/commands/tests/command_fixture.h"
#include "mgmt/commands/tests/server_interface.h"
#include "mgmt/service/trap/TrapStore.h"
#include "testing/process/eventually.h"

namespace {

using dunfrel_testing::AddServerInterface;
using dunfrel_testing::kMac;
using hovlet_testing::Address;

// The service takes only traps whose agent address is their sender's, and
// the simulator sends its traps from 127.0.0.1: the unit whose traps count
// lives there.
constexpr const char* kUnit = "127.0.0.1";
constexpr const char* kOtherUnit = "127.0.0.22";
constexpr const char* kOtherMac = "00A0C9000022";

// Addresses on a veth pair inside a test's namespace.
constexpr const char* kNamespaceUnit = "10.250.0.1";
constexpr const char* kNamespaceServer = "10.250.0.2";

class TerminalCommandTest : public dunfrel_testing::CommandTest {
 protected:
  // Both units on loopback, the service serving the library.
  void StartUnits() { CommandTest::StartUnits({{kUnit, kMac, "KLX4100", {}}, {kOtherUnit, kOtherMac, "KLX4100", {}}}); }
  using CommandTest::StartUnits;

  // One unit in the namespace. The terminal sends its start trap to the
  // server address it is told, that of the first interface up that is not
  // loopback. In a namespace of the test's own, that is the unit's
  // address, so the trap's sender is its agent, as the service requires.
  void StartUnitInside(tolmira::net::testing::NetworkNamespace& netns, std::vector<std::string> settings = {}) {
    AddServerInterface(netns, {kNamespaceUnit});
    ASSERT_TRUE(netns.inside([&] {
      StartUnits({{kNamespaceUnit, kMac, "KLX4100", std::move(settings)}});
      Know(kNamespaceUnit, kMac);
      return true;
    }));
  }
};

TEST_F(TerminalCommandTest, ChecksOfSystemBuildAndMemory) {
  StartUnits();
  Know(kUnit, kMac);
  struct Case {
    const char* code;
    const char* params;
    int result, errorCode;
  };
  // The unit runs "TermOS 3.0", build "0430.001", with 64 megabytes.
  const Case cases[] = {
      {"CO", "TermOS", 1, 0},   {"CO", "termos", 0, 1205}, {"CI", "0430", 1, 0},    {"CI", ",", 1, 0},
      {"CI", "0431", 0, 1204},  {"CR", "65536", 1, 0},     {"CR", "65537", 0, 1203}, {"CO", nullptr, 0, 1001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.code, c.params), c.result) << c.code << " " << (c.params ? c.params : "(none)");
    EXPECT_EQ(err_.code, c.errorCode) << c.code << " " << (c.params ? c.params : "(none)");
  }
  Run("CI", "0431");
  EXPECT_STREQ(err_.text, " CI: There is a mismatch on the build number");
}

TEST_F(TerminalCommandTest, IdentityFieldsAreSetContactBeforeLocation) {
  StartUnits();
  Know(kUnit, kMac);
  ASSERT_EQ(Run("SC", "T1,Helpdesk,Room 4,c1,c2,c3"), 1) << err_.text;
  EXPECT_EQ(Value(kUnit, "OidSysName"), "T1");
  EXPECT_EQ(Value(kUnit, "OidSysContact"), "Helpdesk");
  EXPECT_EQ(Value(kUnit, "OidSysLocation"), "Room 4");

  EXPECT_EQ(Run("SC", "T1,Helpdesk,Room 4,c1,c2"), 0);
  EXPECT_EQ(err_.code, 1200);
  EXPECT_STREQ(err_.text, "SCProc: Insufficient parameters");
}

TEST_F(TerminalCommandTest, NetworkSettings) {
  StartUnits();
  Know(kUnit, kMac);
  const std::string address = Value(kUnit, "EntOidIPAddress");
  ASSERT_EQ(Run("SN", "1,10.9.9.9,255.0.0.0,10.9.9.1,2,01,,,,0,,"), 1) << err_.text;
  EXPECT_EQ(Value(kUnit, "EntOidDHCPEnable"), "1");
  EXPECT_EQ(Value(kUnit, "EntOidIPAddress"), address);  // parameters 2 to 4 are not used with DHCP
  EXPECT_EQ(Value(kUnit, "EntOidDNSEnable"), "0");      // "01" is not "1"

  Control(std::string("put ") + kUnit + " EntOidDHCPEnable 0");
  EXPECT_EQ(Run("SN", "1,,,,5,0,,,,0,,"), 0);
  EXPECT_EQ(err_.code, 1210);
  EXPECT_STREQ(err_.text, "SNProc: invalid network speed");
  EXPECT_EQ(Value(kUnit, "EntOidDHCPEnable"), "0");  // nothing was sent
  EXPECT_EQ(Run("SN", "1,,,,2,0,,,,0,"), 0);
  EXPECT_EQ(err_.code, 1200);
}

TEST_F(TerminalCommandTest, AMessageReachesTheTerminal) {
  StartUnits();
  Know(kUnit, kMac);
  ASSERT_EQ(Run("LU", "Back in five minutes"), 1) << err_.text;
  const std::string shown = Value(kUnit, "EntOidAdminMessage");
  EXPECT_TRUE(shown.ends_with(" >>> Back in five minutes")) << shown;
  EXPECT_EQ(Run("LU", ","), 0);
  EXPECT_EQ(err_.code, 2001);
}

TEST_F(TerminalCommandTest, RebootWaitsForTheDelayedColdStartTrap) {
  tolmira::net::testing::NetworkNamespace netns;
  StartUnitInside(netns);
  EXPECT_EQ(netns.inside([&] { return Run("RB", nullptr); }), 1) << err_.text;
}

// A terminal that is restarting answers nothing: the trap it sends as it
// goes down (as net-snmp's snmpd does when it stops) finds it silent. Its
// start trap, which comes once it is up again, still ends the reboot: the
// service holds the traps of a sender that did not answer and asks it
// again. (A sender that did not answer was remembered as silent, and its
// start trap was dropped unasked.)
TEST_F(TerminalCommandTest, ARebootEndsWithTheStartTrapOfATerminalThatWasSilentWhileItRestarted) {
  tolmira::net::testing::NetworkNamespace netns;
  StartUnitInside(netns, {"restart=held"});
  WriteLogSettings({"MGTdebuglog=debug.log"});
  SetIniValue("Misc", "RBTimeout", "30");
  std::future<int> reboot = std::async(std::launch::async, [&] { return netns.inside([&] { return Run("RB", nullptr); }); });

  ASSERT_TRUE(tolmira::testing::Eventually([&] { return sim_->counters(kNamespaceUnit)["restarts"] == 1; },
                                           std::chrono::seconds(60)));
  Control(std::string("trap ") + kNamespaceUnit + " 6 2");
  const std::string failure = std::string("ProcessTrap: GetMacAddress Failure on IP: ") + kNamespaceUnit;
  EXPECT_TRUE(tolmira::testing::Eventually(
      [&] { return cobbrel_testing::ReadFile(TempFolder() / "debug.log").find(failure) != std::string::npos; },
      std::chrono::seconds(60)));
  Control(std::string("power ") + kNamespaceUnit + " on");

  EXPECT_EQ(reboot.get(), 1) << err_.text;
  EXPECT_EQ(sim_->counters(kNamespaceUnit)["restarts"], 1u);
}

TEST_F(TerminalCommandTest, MessageAndRebootOfAMainFamilyUnitAskTheSecondFamilyNothing) {
  // Both families are enabled ([ZR5500] Enable and ZQGC): the unit answers
  // the main family's community, so the second family's is never tried.
  tolmira::net::testing::NetworkNamespace netns;
  StartUnitInside(netns);
  EXPECT_EQ(netns.inside([&] { return Run("LU", "Closing at six"); }), 1) << err_.text;
  EXPECT_EQ(netns.inside([&] { return Run("RB", nullptr); }), 1) << err_.text;
  auto counters = sim_->counters(kNamespaceUnit);
  EXPECT_EQ(counters["bad_community"], 0u);
  EXPECT_EQ(counters["messages"], 1u);
  EXPECT_EQ(counters["restarts"], 1u);
}

TEST_F(TerminalCommandTest, ARebootWithoutStartTrapFails) {
  StartUnits();
  SetIniValue("Misc", "RBTimeout", "3");
  Control(std::string("fault ") + kOtherUnit + " silent set");
  Know(kOtherUnit, kOtherMac);
  EXPECT_EQ(Run("RB", nullptr, kOtherMac), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 4009);
  EXPECT_STREQ(err_.text, "RBProc: Failed to receive reboot trap");
}

TEST_F(TerminalCommandTest, WakeUpOfATerminalTheServiceDoesNotKnow) {
  StartUnits();
  ReportsHere(kUnit);
  Control(std::string("power ") + kUnit + " off");
  IPRange range = hovlet_testing::Range(kUnit, kUnit);
  IPRange* ranges[] = {&range, nullptr};
  ASSERT_EQ(MGTSetKnownNetworks(nullptr, ranges), 1);
  SetIniValue("Misc", "WOLTimeout", "10");
  ASSERT_EQ(Run("WL", nullptr), 1) << err_.text;

  MacIpEntry unit = UnitFromMacText(kMac);
  ErrorStruct err{};
  ASSERT_EQ(LookUpUnitAddress(&unit, &err), 1);
  EXPECT_EQ(unit.ip, Address(kUnit));
}

TEST_F(TerminalCommandTest, AWakeUpWithoutStartTrapTimesOut) {
  StartUnits();
  Control(std::string("power ") + kOtherUnit + " off");
  SetIniValue("Misc", "WOLTimeout", "2");
  SetIniValue("Misc", "WOLRetry", "1");
  EXPECT_EQ(Run("WL", nullptr, kOtherMac), 0);
  EXPECT_EQ(err_.type, 5);
  EXPECT_EQ(err_.code, 4799);
  EXPECT_EQ(std::string(err_.text).rfind("GetSpecificTrap: Timeout expired with no applicable traps found", 0), 0u);
}

TEST_F(TerminalCommandTest, TrapWaitsTakeOnlyTrapsThatArrivedAfterTheStart) {
  StartUnits();
  ReportsHere(kUnit);
  MacIpEntry unit = UnitFromMacText(kMac);
  unit.ip = Address(kUnit);

  // Stored before the start, even within its second: not an answer.
  Control(std::string("trap ") + kUnit + " 6 5");
  ASSERT_TRUE(ProgramTrapStore()->WaitForSequence(1, std::chrono::seconds(60)))
      << sim_->command(std::string("counters ") + kUnit);
  TrapWaitStart start = NoteTrapWaitStart(unit);
  EXPECT_EQ(WaitTransferTrap(unit, 1, start, &err_), 0);
  EXPECT_EQ(err_.code, 4799);

  // Sent after the start, within its second or later: the answer.
  Control(std::string("trap ") + kUnit + " 6 5");
  err_ = {};
  EXPECT_EQ(WaitTransferTrap(unit, 2, start, &err_), 1);
  EXPECT_EQ(err_.code, 0);

  // A failed transfer's extended code ends the wait.
  start = NoteTrapWaitStart(unit);
  Control(std::string("trap ") + kUnit + " 6 6 1 3");
  EXPECT_EQ(WaitTransferTrap(unit, 2, start, &err_), 0);
  EXPECT_EQ(err_.type, 5);
  EXPECT_EQ(err_.code, 4703);
  EXPECT_EQ(std::string(err_.text).rfind("GetSpecificTrap: Trap received indicates extended trap error", 0), 0u);
}

TEST_F(TerminalCommandTest, AShutDownIsNotReportedWhileTheTerminalAnswers) {
  StartUnits();
  Know(kUnit, kMac);
  // Loopback answers every ping: the terminal never looks off.
  EXPECT_EQ(Run("SD", nullptr), 0);
  EXPECT_EQ(err_.code, 4010);
  EXPECT_STREQ(err_.text, "SDProc: Unit did not shut down");

  // One that pings but cannot be asked for its MAC is not taken to be off.
  Control(std::string("fault ") + kOtherUnit + " silent");
  Know(kOtherUnit, kOtherMac);
  EXPECT_EQ(Run("SD", nullptr, kOtherMac), 0);
  EXPECT_EQ(err_.code, 4006);
}

TEST_F(TerminalCommandTest, AShutDownEndsWhenTheTerminalAnswersNoPing) {
  tolmira::net::testing::NetworkNamespace netns;
  netns.run({"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"});
  AddServerInterface(netns, {kNamespaceServer});
  StartTermsim({{kUnit, kMac, "KLX4100", {}}}, &netns);
  StartService(hovlet_testing::Range(kUnit, kUnit));
  Know(kUnit, kMac);
  EXPECT_EQ(netns.inside([&] { return Run("SD", nullptr); }), 1) << err_.text;
  EXPECT_EQ(err_.code, 4011);
  EXPECT_EQ(netns.inside([&] { return Run("SD", nullptr); }), 1);  // off already
}

}  // namespace
