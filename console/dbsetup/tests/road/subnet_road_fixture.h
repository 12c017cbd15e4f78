#pragma once
// The README's road from the database set-up wizard to real terminals: a
// fresh database made by create-db.sh whose MASTER repository is this
// machine's share (as run.sh's set-up leaves it), the client-communications
// service running before the wizard is, and a real tolmira-agent. The
// service and the terminal each have a network namespace of their own,
// joined by a veth pair on the agents' bridge network 10.254.54.0/24 (the
// service at .1), on the standard ports. The wizard, run while the service
// runs, gives the database its first administrator and the subnet of that
// network; the terminal's card carries the agent's MAC, so that the
// end-pause program reports it as a real terminal does.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/dbsetup/tests/db_wizard_fixture.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/comms/ComServiceState.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/script/script_interpreter.h"
#include "testing/agent/agent_process.h"
#include "testing/comms/comms_test_support.h"
#include "testing/db/pending_test.h"
#include "testing/netns/network_namespace.h"
#include "testing/process/eventually.h"

namespace dbsetup_testing {

inline constexpr const char* kRoadMac = "0010A4540001";
inline constexpr const wchar_t* kRoadWideMac = L"0010A4540001";
inline constexpr const char* kServerAddress = "10.254.54.1";
inline constexpr const char* kFirstAddress = "10.254.54.11";
inline constexpr const char* kNewAddress = "10.254.54.12";
inline constexpr std::uint32_t kSubnetBroadcast = 0x0AFE36FF;  // 10.254.54.255

class SubnetRoad : public DbWizardTest {
 protected:
  void TearDown() override {
    m_agent.reset();
    if (m_service) {
      EXPECT_EQ(m_service->Stop(), 0u);
    }
    m_service.reset();
    SetDiscoverySearchRounds(kDiscoverySearchRounds, kDiscoverySearchRoundWait);
    SetWakeBootWait(kWakeBootWait);
    DbWizardTest::TearDown();
  }

  // The network, the MASTER share and the service, which starts with no
  // subnet in the database. Called within the run as a domain administrator.
  void StartRoad() {
    m_server.emplace();
    m_terminal.emplace();
    m_server->run({"/usr/sbin/ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1", "netns",
                   m_terminal->name()});
    m_server->run({"/usr/sbin/ip", "addr", "add", std::string(kServerAddress) + "/24", "brd", "+", "dev", "v0"});
    m_server->run({"/usr/sbin/ip", "link", "set", "v0", "up"});
    m_terminal->run({"/usr/sbin/ip", "link", "set", "v1", "address", "00:10:a4:54:00:01"});
    m_terminal->run({"/usr/sbin/ip", "addr", "add", std::string(kFirstAddress) + "/24", "brd", "+", "dev", "v1"});
    m_terminal->run({"/usr/sbin/ip", "link", "set", "v1", "up"});
    // The terminal's first network card, where the end-pause program reads
    // its MAC.
    tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE,
                                    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1",
                                    L"ServiceName", L"v1");
    std::filesystem::create_directories(Disk());

    db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'",
                 {L"\\\\" + ThisMachine() + L"\\MASTER\\"});
    SetServiceDword(L"PVCC Report Level", 11);
    SetUpServiceLog(m_window.handle());
    const DBCONNECTINFO record = scope_testing::ConnectionRecord(database());
    PrepareServiceStart(root_, engine(), record.szServer, record.szUser, record.szPassword);
    SetDiscoveryPorts(kDiscoveryRequestPort, kDiscoveryReplyPort);
    SetHoldvaneListenerPort(kHoldvanePort);
    m_service.emplace(m_window.handle(), &*m_server);
    ASSERT_TRUE(m_window.WaitForLine("Count of subnets in database: 0")) << Log();
  }

  // The wizard's road for the fresh database: its name and file, the
  // console user as the first administrator, and the agents' subnet.
  void SetUpDatabaseInTheWizard() {
    RunWizard([&](WizardDriver& wizard) {
      ToServerPage(wizard, ServerText());
      wizard.Next();
      ASSERT_EQ(wizard.Page(), quillane::IDD_DBWIZ_USERS);
      wizard.Next();
      ASSERT_EQ(wizard.Page(), quillane::IDD_DBWIZ_SUBNETS);
      wizard.Type("ipAddress", L"10.254.54.1");
      wizard.Type("subnetMask", L"255.255.255.0");
      wizard.Type("subnetDescription", L"The agents' bridge");
      wizard.Press("addSubnet");
      wizard.Next();
      ASSERT_EQ(wizard.Page(), quillane::IDD_DBWIZ_FINISH);
      wizard.Finish();
    });
    ASSERT_EQ(Single(L"SELECT SUBNET FROM SUBNET"), L"10.254.54.255");
    // What follows needs the service's list; without it the road fails
    // there. The service takes a command within a second or two.
    EXPECT_TRUE(tolmira::testing::Eventually([&] { return m_window.Logged("Action: RefreshSubnets complete"); },
                                             std::chrono::seconds(30), std::chrono::milliseconds(100)))
        << Log();
  }

  // The road up to the client row that a discovery left, with the file
  // c:\a.txt on the terminal that the tests' package deletes. False when
  // the test goes no further here: it runs again as a domain administrator
  // (RunAsDomainAdministrator), or a step failed.
  bool ThroughTheWizard() {
    if (!RunAsDomainAdministrator()) return false;
    StartRoad();
    if (HasFatalFailure()) return false;
    SetUpDatabaseInTheWizard();
    if (HasFatalFailure()) return false;
    AddClient();
    std::ofstream(Disk() / "a.txt") << "x";
    return true;
  }

  // The update ran its script on the terminal and is booked.
  void ExpectUpdateDone() {
    ASSERT_TRUE(UpdateEnded()) << Log();
    EXPECT_TRUE(UpdateBooked()) << Log();
    EXPECT_FALSE(std::filesystem::exists(Disk() / "a.txt"));
  }

  // The terminal's disk: drive C: of the root, where the end-pause program
  // finds the pause file that the agent was given.
  std::filesystem::path Disk() const { return root_.path() / "drives" / "c"; }

  // A real agent of kRoadMac at the terminal's address.
  void StartAgent() {
    m_agent = std::make_unique<AgentProcess>(
        std::vector<std::string>{"--port", "44955", "--mac", kRoadMac, "--vendor", "17", "--os", "XP", "--version",
                                 "3", "--root", Disk().string(), "--allow-server", kServerAddress, "--name", "TERM1"},
        AgentServers::asConfigured, m_terminal->exec_prefix());
  }

  // The terminal, off, comes back with another address. The server forgets
  // the link address of the one left, as it does once the entry has aged,
  // so that connects to it fail at once instead of after their time-out.
  void MoveTerminalTo(const char* address) {
    m_terminal->run({"/usr/sbin/ip", "addr", "del", m_terminalAddress + "/24", "dev", "v1"});
    m_terminal->run({"/usr/sbin/ip", "addr", "add", std::string(address) + "/24", "brd", "+", "dev", "v1"});
    m_server->run({"/usr/sbin/ip", "neigh", "flush", "dev", "v0"});
    m_terminalAddress = address;
  }

  // The client row that the discovery left: the terminal at kFirstAddress.
  void AddClient() {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, SUBNET, MGMTTYPE) VALUES (?, 'TERM1', ?, "
                 L"'10.254.54.255', 'Agent')",
                 {std::wstring(kRoadWideMac), tolmira::text::widen(kFirstAddress)});
  }

  // The package Pkg1 of the MASTER share with these script lines, due for
  // the terminal now (scheduled a minute ago), as the Update Manager's
  // "Now" books it.
  void ScheduleUpdateNow(const std::vector<std::string>& lines) {
    std::ofstream script(root_.path() / "shares" / "MASTER" / "Pkg1.tsp", std::ios::binary);
    script << "[Version]\r\nNUMBER=1\r\nCategory=Applications\r\n[Script]\r\n";
    for (const std::string& line : lines) script << line << "\r\n";
    script.close();
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Pkg1', 'Applications', 'Pkg1.tsp')");
    db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, "
                 L"STATUS, TIMESTRIED, MAXPOST) VALUES (?, 'Pkg1', 1, 'SCHEDULED', ?, ?, 'admin', 'PENDING', 0, 2)",
                 {std::wstring(kRoadWideMac), pending_test::At(pending_test::MinutesFromNow(-1)),
                  pending_test::At(pending_test::MinutesFromNow(-2))});
  }

  // The update is done and booked, or it ended otherwise; a guard of two
  // minutes against a hang, each step taking seconds.
  bool UpdateEnded() {
    return tolmira::testing::Eventually(
        [&] { return Count(L"PENDING", L" AND STATUS IN ('PENDING', 'INPROGRESS')") == 0; }, std::chrono::minutes(2),
        std::chrono::milliseconds(200));
  }
  bool UpdateBooked() { return Count(L"PENDING") == 0 && Count(L"CLSWPKGS") == 1; }

  std::int64_t Count(const std::wstring& table, const std::wstring& condition = L"") {
    return db()
        .query_int64(L"SELECT COUNT(*) FROM " + table + L" WHERE CLMACADD = ?" + condition,
                     {std::wstring(kRoadWideMac)})
        .value_or(-1);
  }

  std::string Log() const {
    std::string text;
    for (const std::string& line : m_window.Lines()) text += line + "\n";
    return text;
  }

  HostWindow m_window;
  std::optional<tolmira::net::testing::NetworkNamespace> m_server;
  std::optional<tolmira::net::testing::NetworkNamespace> m_terminal;
  std::optional<RunningService> m_service;
  std::string m_terminalAddress = kFirstAddress;
  std::unique_ptr<AgentProcess> m_agent;
};

}  // namespace dbsetup_testing
