/*
 * Implements the CommandTest fixture that runs the 8-bit Dunfrel commands against a service in the
 * test process. StartUnits brings up the trap listener, then the simulator with the listener as
 * its trap port. It points the SNMP agent port and the WOL port at the simulator, then calls
 * StartService with a range spanning the units. Run wraps one command in a CommandStruct and hands
 * it to ProcCommand with the fixture's err_. The destructor clears the known networks and then
 * destroys the service.
 */
#include "mgmt/commands/tests/command_fixture.h"

#include <cstdlib>
#include <ctime>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "platform/text/bounded_copy.h"

namespace dunfrel_testing {

CommandTest::CommandTest() {
  SetMode(0, 1);  // failure texts reach the error records
  init_.SNMPQRYTIMEOUT = 300;
}

CommandTest::~CommandTest() {
  MGTSetKnownNetworks(nullptr, nullptr);
  service_.reset();
}

void CommandTest::StartUnits(const std::vector<tolmira::testing::TermsimUnit>& units) {
  tolmira::testing::TermsimOptions options;
  options.units = units;
  // The listener's port becomes the simulator's trap port, so the units' traps reach this process.
  options.trapPort = StartListener();
  sim_ = std::make_unique<tolmira::testing::Termsim>(options);
  // The last argument of setenv overwrites a value left by an earlier test in the same process.
  setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
  SetIniValue("PORTS", "WOLPORT", std::to_string(sim_->wol_port()));
  // units must not be empty: front and back give the first and last addresses of the range.
  StartService(hovlet_testing::Range(units.front().address.c_str(), units.back().address.c_str()));
}

void CommandTest::StartService(const IPRange& range) {
  MGTRpcManagers managers = HovletManagers();
  managers.StopServer_RPC = nullptr;
  service_ = std::make_unique<hovlet_testing::RunningService>(managers);
  // Stores no subnets and one range; ASSERT_EQ returns from this function at once on failure,
  // leaving the test to notice via its own checks.
  ASSERT_EQ(Store({}, {range}), 1);
}

void CommandTest::Know(const char* address, const char* mac) {
  // The current time, narrowed to int32, becomes the time the table records for the entry.
  ASSERT_EQ(AddMacIpToTable(hovlet_testing::Mac(mac), hovlet_testing::Address(address),
                            static_cast<std::int32_t>(std::time(nullptr))),
            1);
}

int CommandTest::Run(const char* code, const char* params, const char* mac) {
  CommandStruct cmd{};
  tolmira::text::copy_bounded(cmd.code, std::string_view(code));
  tolmira::text::copy_bounded(cmd.delimiter, ",");
  // The local copy keeps the text alive and writable for the whole ProcCommand call; a null params
  // yields a null cmd.params rather than an empty text.
  std::string text = params != nullptr ? params : "";
  cmd.params = params != nullptr ? text.data() : nullptr;
  return ProcCommand(mac, &cmd, &err_);
}

void CommandTest::Control(const std::string& line) {
  const std::string reply = sim_->command(line);
  // rfind with position 0 checks only for an "ok" prefix.
  ASSERT_EQ(reply.rfind("ok", 0), 0u) << line << ": " << reply;
}

void CommandTest::ReportsHere(const std::string& address) {
  Control("put " + address + " EntOidTrapServer5 127.0.0.1");
}

std::string CommandTest::Value(const std::string& address, const char* oid) {
  const std::string reply = sim_->command("value " + address + " " + oid);
  EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
  // Strips the "ok " prefix; a reply of three characters or fewer gives an empty value.
  return reply.size() > 3 ? reply.substr(3) : std::string();
}

}  // namespace dunfrel_testing
