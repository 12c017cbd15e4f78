// A terminal that is down when its update is due gets it once it is back:
// the client-communications service and a real tolmira-agent, each in a
// network namespace of its own, joined by a veth pair (10.9.0.0/24) on the
// standard ports. The worker cannot reach the terminal at its stored
// address, searches for it by UDP discovery, and the agent, started again
// meanwhile, answers; the update then runs and is booked. A terminal that a
// discovery pass listed and that then moved to another address is still
// reached: the listed address that no longer answers is searched anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "services/comms/tests/com_service_fixture.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/script/script_interpreter.h"
#include "testing/agent/agent_process.h"
#include "testing/db/pending_test.h"
#include "testing/netns/network_namespace.h"
#include "testing/process/eventually.h"

namespace {

namespace fs = std::filesystem;
using tolmira::net::testing::NetworkNamespace;

constexpr const char* kMac = "0010A412ABCD";
constexpr const wchar_t* kWideMac = L"0010A412ABCD";
constexpr const char* kServerAddress = "10.9.0.2";
constexpr const char* kTerminalAddress = "10.9.0.3";
constexpr const char* kMovedAddress = "10.9.0.4";
constexpr const char* kMovedAgainAddress = "10.9.0.5";

// A search round lasts 20 seconds; the update is done within two of them.
bool WithinTwoSearchRounds(const std::function<bool()>& condition) {
  return tolmira::testing::Eventually(condition, std::chrono::seconds(45), std::chrono::milliseconds(100));
}

class TerminalComesBackTest : public ComServiceTest {
 protected:
  void SetUp() override {
    ComServiceTest::SetUp();
    if (HasFatalFailure()) return;
    // Each namespace is private: the service uses the ports of discovery
    // that agents answer on.
    SetDiscoveryPorts(kDiscoveryRequestPort, kDiscoveryReplyPort);
    m_server.run({"/usr/sbin/ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1", "netns",
                  m_terminal.name()});
    m_server.run({"/usr/sbin/ip", "addr", "add", std::string(kServerAddress) + "/24", "brd", "+", "dev", "v0"});
    m_server.run({"/usr/sbin/ip", "link", "set", "v0", "up"});
    m_terminal.run({"/usr/sbin/ip", "addr", "add", std::string(kTerminalAddress) + "/24", "brd", "+", "dev", "v1"});
    m_terminal.run({"/usr/sbin/ip", "link", "set", "v1", "up"});
    fs::create_directories(Disk());
  }

  fs::path Disk() const { return root.path() / "disk"; }

  std::unique_ptr<AgentProcess> StartAgent() {
    return std::make_unique<AgentProcess>(
        std::vector<std::string>{"--port", "44955", "--mac", kMac, "--vendor", "17", "--os", "XP", "--version", "3",
                                 "--root", Disk().string(), "--allow-server", kServerAddress, "--name", "TERM8"},
        AgentServers::asConfigured, m_terminal.exec_prefix());
  }

  std::int64_t Count(const std::wstring& table, const std::wstring& condition = L"") {
    return db()
        .query_int64(L"SELECT COUNT(*) FROM " + table + L" WHERE CLMACADD = ?" + condition, {kWideMac})
        .value_or(-1);
  }

  // Pkg1 deletes c:\a.txt on the terminal.
  void AddPackage() {
    std::ofstream(Disk() / "a.txt") << "x";
    AddPackage("Pkg1", "DF \"c:\\a.txt\"");
  }
  // A package of one script line.
  void AddPackage(const std::string& name, const std::string& line) {
    std::ofstream(root.path() / "shares" / "rep" / (name + ".tsp"), std::ios::binary)
        << "[Version]\r\nNUMBER=1\r\nCategory=Applications\r\n[Script]\r\n" << line << "\r\n";
    const std::wstring package = tolmira::text::widen(name);
    InsertRow(L"SWPKGS", {{L"SWPKGNAM", package}, {L"SWPKGCAT", L"Applications"}, {L"SCRIPTFILE", package + L".tsp"}});
  }

  // A SCHEDULED update of the package that was due a minute ago.
  void QueueUpdate(const std::wstring& package = L"Pkg1") {
    InsertRow(L"PENDING", {{L"CLMACADD", kWideMac},
                           {L"SWPKGNAM", package},
                           {L"\"ORDER\"", 1},
                           {L"UPDTYPE", L"SCHEDULED"},
                           {L"SCHDATETIME", pending_test::At(pending_test::MinutesFromNow(-1))},
                           {L"CRTDATETIME", pending_test::At(pending_test::MinutesFromNow(-2))},
                           {L"CRTUSER", L"admin"},
                           {L"STATUS", L"PENDING"},
                           {L"TIMESTRIED", 0},
                           {L"MAXPOST", 2}});
  }

  NetworkNamespace m_server;
  NetworkNamespace m_terminal;
};

TEST_P(TerminalComesBackTest, AnUpdateDueWhileTheTerminalIsDownIsDoneOnceItIsBack) {
  AddPackage();
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.9.0.255"}});
  InsertRow(L"CLIENTS", {{L"CLMACADD", kWideMac}, {L"IPADDR", L"10.9.0.3"}, {L"MGMTTYPE", L"Agent"}});

  // The terminal runs, and is switched off before its update is due.
  std::unique_ptr<AgentProcess> agent = StartAgent();
  agent->Stop();
  QueueUpdate();

  RunningService service(window.handle(), &m_server);
  ASSERT_TRUE(window.WaitForLine("Client IP changed or client is turned off - Sending Discovery & WOL"));
  // The terminal comes back while the service searches for it.
  agent = StartAgent();
  EXPECT_TRUE(WithinTwoSearchRounds([&] { return Count(L"PENDING") == 0 && Count(L"CLSWPKGS") == 1; }))
      << "PENDING rows " << Count(L"PENDING") << ", CLSWPKGS rows " << Count(L"CLSWPKGS");
  EXPECT_FALSE(fs::exists(Disk() / "a.txt"));
  EXPECT_FALSE(window.Logged("Unable To Discover\\Wake Client"));
  EXPECT_EQ(service.Stop(), 0u);
}

// A discovery pass has listed the terminal at 10.9.0.3 before what the test
// asks of it. The searches by MAC run one round and a woken terminal is
// given a second to boot: a terminal that answers needs no more, and one
// that is off fails in seconds instead of minutes.
class ListedTerminalTest : public TerminalComesBackTest {
 protected:
  void SetUp() override {
    TerminalComesBackTest::SetUp();
    if (HasFatalFailure()) return;
    SetDiscoverySearchRounds(1, std::chrono::seconds(5));
    SetWakeBootWait(std::chrono::seconds(1));
    SetServiceDword(L"DiscoverPeriod", 1);
    AddPackage();
    InsertRow(L"SUBNET", {{L"SUBNET", L"10.9.0.255"}});
    InsertRow(L"CLIENTS", {{L"CLMACADD", kWideMac}, {L"MGMTTYPE", L"Agent"}});
    m_agent = StartAgent();
    m_service = std::make_unique<RunningService>(window.handle(), &m_server);
    Command(L"", L"DiscoverClients", L"0", L"1");
    ASSERT_TRUE(window.WaitForLine("Discovery for mac 0010A412ABCD complete"));
    tag_CLIENTINFO client;
    ASSERT_NE(DB_GetClientInfo(commandDb, kWideMac, &client), 0);
    ASSERT_EQ(std::wstring(client.IPADDR), L"10.9.0.3");
  }

  void TearDown() override {
    if (m_service) {
      EXPECT_EQ(m_service->Stop(), 0u);
    }
    m_service.reset();
    SetDiscoverySearchRounds(kDiscoverySearchRounds, kDiscoverySearchRoundWait);
    SetWakeBootWait(kWakeBootWait);
    TerminalComesBackTest::TearDown();
  }

  // The terminal restarts at another address. The server forgets its link
  // address, as it does once the entry has aged, so that connects to the old
  // address fail at once instead of after their time-out.
  void MoveTerminal(const char* to = kMovedAddress) {
    m_agent->Stop();
    m_terminal.run({"/usr/sbin/ip", "addr", "flush", "dev", "v1"});
    m_terminal.run({"/usr/sbin/ip", "addr", "add", std::string(to) + "/24", "brd", "+", "dev", "v1"});
    m_server.run({"/usr/sbin/ip", "neigh", "flush", "dev", "v0"});
    m_agent = StartAgent();
  }

  // A guard against a hang, not a time limit: each step takes seconds.
  static bool Eventually(const std::function<bool()>& condition) {
    return tolmira::testing::Eventually(condition, std::chrono::seconds(45), std::chrono::milliseconds(100));
  }

  std::unique_ptr<AgentProcess> m_agent;
  std::unique_ptr<RunningService> m_service;
};

TEST_P(ListedTerminalTest, AnUpdateReachesTheTerminalAtItsNewAddressWithoutWakeOnLan) {
  MoveTerminal();
  QueueUpdate();
  ASSERT_TRUE(Eventually([&] { return Count(L"PENDING", L" AND STATUS IN ('PENDING', 'INPROGRESS')") == 0; }));
  EXPECT_EQ(Count(L"PENDING"), 0) << "the update ended in error";
  EXPECT_EQ(Count(L"CLSWPKGS"), 1);
  EXPECT_FALSE(fs::exists(Disk() / "a.txt"));
  EXPECT_TRUE(window.Logged("Found Client For Script Processing IP: 10.9.0.4"));
  EXPECT_FALSE(window.Logged("Sending WOL"));
}

// Where a search by MAC found the terminal is kept in its row, as a
// discovery pass keeps it: the console shows that address, and the next
// update goes there without searching again. A real-time script (the
// console's diagnostics come so) keeps what it found as well.
TEST_P(ListedTerminalTest, TheAddressASearchFoundIsKeptInTheTerminalsRow) {
  const auto searches = [&] {
    const std::vector<std::string> lines = window.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("Client IP changed or client is turned off") != std::string::npos;
    });
  };
  const auto rowAddress = [&] {
    tag_CLIENTINFO client;
    return DB_GetClientInfo(commandDb, kWideMac, &client) != 0 ? std::wstring(client.IPADDR) : L"<no row>";
  };

  MoveTerminal();
  QueueUpdate();
  ASSERT_TRUE(Eventually([&] { return Count(L"CLSWPKGS") == 1; })) << "the update was not booked";
  EXPECT_EQ(rowAddress(), L"10.9.0.4");

  const auto searched = searches();
  AddPackage("Pkg2", "WL");
  QueueUpdate(L"Pkg2");
  ASSERT_TRUE(Eventually([&] { return Count(L"CLSWPKGS") == 2; })) << "the second update was not booked";
  EXPECT_EQ(searches(), searched) << "the second update searched for the terminal again";

  MoveTerminal(kMovedAgainAddress);
  const fs::path jobs = ServiceBaseFolder(root) / "jobs";
  fs::create_directories(jobs);
  std::ofstream(jobs / "look.scr", std::ios::binary) << "[Script]\r\nWL\r\n";
  Command(kWideMac, L"C:\\Tolmira\\jobs\\look.scr");
  ASSERT_TRUE(Eventually([&] { return window.Logged("Script [C:\\Tolmira\\jobs\\look.scr] success"); }));
  EXPECT_EQ(rowAddress(), L"10.9.0.5");
}

TEST_P(ListedTerminalTest, AClientInformationQueryReachesTheTerminalAtItsNewAddress) {
  MoveTerminal();
  Command(kWideMac, L"GetClientInfo");
  ASSERT_TRUE(Eventually([&] {
    return Count(L"CLIENTS", L" AND IPADDR = '10.9.0.4'") == 1 || window.Logged("Could not connect to client");
  }));
  EXPECT_EQ(Count(L"CLIENTS", L" AND IPADDR = '10.9.0.4'"), 1);
  EXPECT_TRUE(window.Logged("Discovered IP: 10.9.0.4"));
  EXPECT_FALSE(window.Logged("Sending WOL"));
}

TEST_P(ListedTerminalTest, AnUpdateForATerminalThatIsOffEndsInErrorAfterItsRounds) {
  m_agent->Stop();
  QueueUpdate();
  EXPECT_TRUE(Eventually([&] { return Count(L"PENDING", L" AND STATUS = 'ERROR'") == 1; }));
  EXPECT_TRUE(window.Logged("Sending WOL And Allowing Client To Boot/Services To Start"));
  EXPECT_TRUE(window.Logged("Unable To Discover\\Wake Client"));
  EXPECT_EQ(Count(L"CLSWPKGS"), 0);
  EXPECT_TRUE(fs::exists(Disk() / "a.txt"));
}

// SQLite only: the service runs inside its namespace, where the PostgreSQL
// peer's loopback port cannot be reached; the road under test is the
// network's, not the engine's.
INSTANTIATE_TEST_SUITE_P(OnSqlite, TerminalComesBackTest, ::testing::Values(tolmira::odbc::Engine::sqlite),
                         ::tolmira::testing::engine_test_name);
INSTANTIATE_TEST_SUITE_P(OnSqlite, ListedTerminalTest, ::testing::Values(tolmira::odbc::Engine::sqlite),
                         ::tolmira::testing::engine_test_name);

}  // namespace
