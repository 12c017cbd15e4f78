// The service's SNMP-managed terminals end to end, on each engine: the real
// com_service with its real-time loop, the management library, the
// management service's RPC end, trap listener and discovery in this
// process, and simulated terminals of both families on loopback addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/service/trap/TrapStore.h"
#include "platform/profile/profile.h"
#include "services/comms/Tremick.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/tests/com_service_fixture.h"
#include "services/ipclient/brantock_globals.h"
#include "testing/mgmt/TestService.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "testing/snmp/snmpd_peer.h"
#include "testing/termsim/process/termsim_process.h"

namespace {

namespace fs = std::filesystem;

// The service takes a trap only from the address its agent claims, and on
// loopback the simulator's traps leave from 127.0.0.1: the main-family
// terminal, whose start trap ends the reboot, lives there.
constexpr const wchar_t* kMainMac = L"00A0C9000001";
constexpr const char* kMainUnit = "127.0.0.1";
constexpr const wchar_t* kFamilyMac = L"00A0C9000002";
constexpr const char* kFamilyUnit = "127.0.0.2";

void Set(const fs::path& ini, const char* section, const char* key, const std::string& value) {
  ASSERT_EQ(tolmira::profile::write_string(tolmira::fs::PathText(ini), section, key, value), ERROR_SUCCESS);
}

class MgtEndToEndTest : public ComServiceTest {
 protected:
  void SetUp() override {
    ComServiceTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path share = root.path() / "shares" / "rep";
    fs::copy_file(tolmira::testing::termsim_fixture_mgt_ini(), share / "MGT.INI");
    std::ofstream(share / "selectedips.txt", std::ios::binary) << kMainUnit << "," << kFamilyUnit << "\r\n";
    Execute(L"UPDATE PARAMTR SET SNMPGETCMNT = 'public', SNMPSETCMNT = 'private', SNMPQRYTIMEOUT = 1, "
            L"SNMPQRYRTRY = 1, IPWALKTIMEOUT = 500, DEFIMAGE = 0");
    SetServiceDword(L"UseMGT", 1);
    // Terminals send their traps to the address the library sets as their
    // trap destination: this computer's, here its loopback address.
    SetServiceString(L"ServerAddress", L"127.0.0.1");
    SetAgentPort(1);  // no terminal agent here: its connection is refused at once

    // The management service's parts.
    ClearStoredParameters();
    ASSERT_TRUE(CreateTrapStore());
    InitMacIpTable();
    const std::uint16_t trapPort = tolmira::snmp::test::free_udp_port();
    setenv("TOLMIRA_SNMP_TRAP_PORT", std::to_string(trapPort).c_str(), 1);
    ASSERT_TRUE(StartTrapListener());
    ASSERT_TRUE(WaitTrapListenerReady(std::chrono::seconds(60)));
    MGTRpcManagers managers = HovletManagers();
    managers.StopServer_RPC = nullptr;
    hovlet_ = std::make_unique<hovlet_testing::RunningService>(managers);

    tolmira::testing::TermsimOptions options;
    options.units = {{kMainUnit, "00A0C9000001", "KLX4100", {"os=WinCE 5.0", "vendor=6", "platform=KORRIN"}},
                     {kFamilyUnit, "00A0C9000002", "ZR5500", {}}};
    options.trapPort = trapPort;
    sim_ = std::make_unique<tolmira::testing::Termsim>(options);
    setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
    Set(share / "MGT.INI", "PORTS", "WOLPORT", std::to_string(sim_->wol_port()));
    Set(share / "MGT.INI", "Misc", "WOLRetry", "1");
  }

  void TearDown() override {
    StopDiscovery();
    StopTrapListener();
    hovlet_.reset();
    sim_.reset();
    ClearStoredParameters();
    TermMacIpTable();
    ReleaseTrapStore();
    unsetenv("TOLMIRA_SNMP_AGENT_PORT");
    unsetenv("TOLMIRA_SNMP_TRAP_PORT");
    ComServiceTest::TearDown();
  }

  tag_CLIENTINFO Row(const wchar_t* mac) {
    tag_CLIENTINFO client{};
    EXPECT_NE(DB_GetClientInfo(commandDb, mac, &client), 0) << "no row";
    return client;
  }

  // Reboots the client through the real-time loop: the terminal restarted
  // and was asked nothing in the other family's community.
  void RebootAskingItsOwnFamilyOnly(const wchar_t* mac, const char* unit) {
    Command(mac, L"Reboot");
    ASSERT_TRUE(window.WaitForLine("Action: Reboot complete"));
    EXPECT_FALSE(window.Logged("MGT Error Type"));
    auto counters = sim_->counters(unit);
    EXPECT_EQ(counters["restarts"], 1u);
    EXPECT_EQ(counters["bad_community"], 0u);
  }

  std::unique_ptr<hovlet_testing::RunningService> hovlet_;
  std::unique_ptr<tolmira::testing::Termsim> sim_;
};

TEST_P(MgtEndToEndTest, DiscoveryClientInformationAndRebootOfBothFamilies) {
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Database is the required version."));

  // A range walk finds both terminals and stores their rows.
  Command(L"", L"DiscoverClients", L"0", L"0");
  ASSERT_TRUE(window.WaitForLine("Action: DiscoverClients complete"));
  ASSERT_TRUE(window.Logged("2 MGT Clients Found"));
  const tag_CLIENTINFO main = Row(kMainMac);
  EXPECT_EQ(std::wstring(main.IPADDR), L"127.0.0.1");
  EXPECT_EQ(main.CLIENTID, 6);
  EXPECT_EQ(std::wstring(main.PLATFORM), L"K4040");  // vendor 6 stores its platform's code
  EXPECT_EQ(std::wstring(Row(kFamilyMac).PLATFORM), L"RMV");

  // The second family's terminal is asked with its own community.
  Execute(L"UPDATE CLIENTS SET SERIALNUM = NULL");
  Command(kFamilyMac, L"GetClientInfo");
  ASSERT_TRUE(window.WaitForLine("Action: GetClientInfo complete"));
  ASSERT_TRUE(window.WaitForLine("Client Info Succeeded For MAC 00A0C9000002"));
  EXPECT_EQ(std::wstring(Row(kFamilyMac).SERIALNUM), L"ZQ00A0C9000002");
  EXPECT_EQ(sim_->counters(kFamilyUnit)["wol"], 0u);

  // A discovery on the subnet of a client without one is refused by the
  // management service, which keeps the parameters it had.
  EXPECT_EQ(DiscoverOnClientSubnet(commandDb, kFamilyMac), 0);
  EXPECT_TRUE(window.Logged("Unable to initialize MGT in DiscoverOnClientSubnet(), error: 3001"));

  // So a reboot of the main family's terminal still reaches it, and asks it
  // nothing in the other family's community.
  RebootAskingItsOwnFamilyOnly(kMainMac, kMainUnit);
  EXPECT_EQ(service.Stop(), 0u);
}

// A service that has never asked the second family's terminal (a fresh
// process) learns its family from the terminal's CLIENTS row, which an
// earlier discovery stored: the reboot asks it in its own community only,
// without waiting for the main family's time-out first.
TEST_P(MgtEndToEndTest, ARebootAsksASecondFamilyTerminalKnownFromItsRowInItsOwnFamilyOnly) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", kFamilyMac}, {L"CLNAME", L"ZR00A0C9000002"}, {L"IPADDR", L"127.0.0.2"},
                         {L"OS", L"ZQ"}, {L"MGMTTYPE", L"MGT"}, {L"PLATFORM", L"RMV"}});
  ASSERT_EQ(AddMacIpToTable(hovlet_testing::Mac("00A0C9000002"), hovlet_testing::Address(kFamilyUnit),
                            static_cast<std::int32_t>(std::time(nullptr))),
            1);
  // The reboot watch by ping is off: loopback always answers.
  Set(root.path() / "shares" / "rep" / "MGT.INI", "ZR5500", "RBEnable", "Off");
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Database is the required version."));

  RebootAskingItsOwnFamilyOnly(kFamilyMac, kFamilyUnit);
  EXPECT_EQ(service.Stop(), 0u);
}

TOLMIRA_DB_TEST_SUITE(MgtEndToEndTest);

}  // namespace
