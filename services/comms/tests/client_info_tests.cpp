// The collection of a terminal's information from the real terminal agent on
// loopback into its CLIENTS row, on each database engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/registry.h"
#include "services/comms/realtime/ClientInfo.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/target_list.h"
#include "testing/agent/agent_process.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;

constexpr const wchar_t* kMac = L"0010A412ABCD";

// A value of the terminal's registry, written while the agent's root is the
// platform root of the test (the agent keeps its registry under its own root).
void TerminalValue(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
  reg::Key opened;
  // ASSERT_EQ in a void helper returns only from the helper, so the test carries on after a failed
  // create.
  ASSERT_EQ(opened.create(reg::HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
  opened.set_string(name, value);
}
void TerminalNumber(const wchar_t* key, const wchar_t* name, DWORD value) {
  reg::Key opened;
  ASSERT_EQ(opened.create(reg::HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
  opened.set_dword(name, value);
}

TEST(ClientSizesTest, MeasuredSizesBecomeTheNearestStandardSize) {
  // The measured byte count becomes 128.
  EXPECT_EQ(MemorySizeFromBytes(130000000), 128);
  EXPECT_EQ(FlashSizeFromGeometry(1000, 16, 63), 288);  // 504 MB measured
  // A geometry of zeros still gives 4, not 0.
  EXPECT_EQ(FlashSizeFromGeometry(0, 0, 0), 4);
}

class ClientInfoTest : public CommsDbTest {
 protected:
  // Starts the agent of a terminal (MAC kMac) on a free port of loopback.
  void StartAgent(const char* os, const char* vendor, std::initializer_list<std::string> more = {}) {
    const fs::path disk = Disk();
    fs::create_directories(disk);
    // These version files are what the Linux test reads its agent, ICA, taskbar and stack versions
    // from: 4.1, 7.0, 2.5 and 1.9.
    std::ofstream(disk / "pivoserv.ver") << "[Version]\r\nNumber=4.1\r\n";
    std::ofstream(disk / "client.ver") << "[Version]\r\nNumber=7.0\r\n";
    std::ofstream(disk / "taskbar.ver") << "[Version]\r\nNumber=2.5\r\n";
    std::ofstream(disk / "stack.ver") << "[Version]\r\nNumber=1.9\r\n";
    std::vector<std::string> options{"--mac", "0010A412ABCD", "--vendor", vendor, "--os", os, "--version",
                                     "3",     "--root",       disk.string()};
    // Extra options such as "--name" go after the fixed ones.
    options.insert(options.end(), more);
    // emplace replaces any agent a test started earlier.
    agent.emplace(options);
    SetAgentPort(agent->Port());
  }
  // The stored row tells which fields a query replaces and which it keeps: GROUP1 survives both
  // kinds of terminal, while CUSTOM1 and TASKBARVERSION survive only one each.
  void StoredClient(const wchar_t* ip) {
    InsertRow(L"CLIENTS", {{L"CLMACADD", kMac},
                           {L"CLNAME", L"stored"},
                           {L"IPADDR", ip},
                           {L"GROUP1", L"east"},
                           {L"CUSTOM1", L"old"},
                           {L"TASKBARVERSION", L"kept"}});
  }
  fs::path Disk() const { return root.path() / "disk"; }
  tag_CLIENTINFO Row() {
    tag_CLIENTINFO info;
    // EXPECT_NE reports a missing row but still returns the struct, so later checks run and fail
    // on their own.
    EXPECT_NE(DB_GetClientInfo(OpenHandle(), kMac, &info), 0);
    return info;
  }

  std::optional<AgentProcess> agent;
};

TEST_P(ClientInfoTest, AWindowsFamilyTerminalIsReadFromItsRegistry) {
  const wchar_t* knt = L"Software\\KNT";
  const wchar_t* control = L"System\\CurrentControlSet\\Control\\KNT";
  {
    // The scope ends RootInUse before the agent starts, so these registry writes land under the
    // agent's disk, not the test's own registry.
    tolmira::testing::RootInUse terminal(Disk());
    TerminalValue(L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"ProductID", L"55041-OEM");
    TerminalValue(L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"RegisteredOrganization", L"Acme");
    TerminalValue(knt, L"Version", L"5.2");
    TerminalValue(L"Software\\KNT\\Custom", L"2", L"second");
    TerminalNumber(control, L"HWPlatform", 3);
    TerminalValue(control, L"SerialNumber", L"SN-1");
    // The test expects this value of 300 to show as IPSTACKVERSION "SP3.00".
    TerminalNumber(L"System\\CurrentControlSet\\Control\\Windows", L"", 300);  // the default value
    TerminalValue(L"Software\\Tolmira\\Network", L"Subnet Mask", L"255.255.255.0");
    TerminalValue(L"Software\\Tolmira\\Network", L"DNS Server 1", L"10.0.0.53");
    // "N/A" counts as no WINS server, so WINS is 0 while the DNS entry makes DNS 1.
    TerminalValue(L"Software\\Tolmira\\Network", L"WINS Server 1", L"N/A");
  }
  StartAgent("XP", "6", {"--name", "TERM-7"});
  StoredClient(L"127.0.0.1");

  // HandleGetClientInfo also returns 0 for clients it cannot query, so the row, not the return
  // value, shows success.
  EXPECT_EQ(HandleGetClientInfo(OpenHandle(), kMac), 0);
  const tag_CLIENTINFO info = Row();
  EXPECT_EQ(info.CLIENTID, 6);
  // The stored address is kept.
  EXPECT_STREQ(info.IPADDR, L"127.0.0.1");
  EXPECT_STREQ(info.MGMTTYPE, L"Agent");
  EXPECT_STREQ(info.OS, L"XP");
  EXPECT_STREQ(info.CLNAME, L"TERM-7");
  EXPECT_STREQ(info.OSLICKEY, L"55041-OEM");
  EXPECT_STREQ(info.OSLICORG, L"Acme");
  // OSLICNAM takes the organization's value as well.
  EXPECT_STREQ(info.OSLICNAM, L"Acme");
  EXPECT_STREQ(info.VERSION, L"5.2");
  EXPECT_STREQ(info.CUSTOM1, L"");  // emptied, and the terminal has none
  EXPECT_STREQ(info.CUSTOM2, L"second");
  EXPECT_STREQ(info.PLATFORM, L"K4040");
  EXPECT_STREQ(info.SERIALNUM, L"SN-1");
  EXPECT_STREQ(info.IPSTACKVERSION, L"SP3.00");
  EXPECT_STREQ(info.SUBNETMASK, L"255.255.255.0");
  EXPECT_STREQ(info.SUBNET, L"127.0.0.255");
  EXPECT_EQ(info.DNS, 1);
  EXPECT_EQ(info.WINS, 0);
  EXPECT_GT(info.MEM, 0);
  EXPECT_STREQ(info.GROUP1, L"east");
  EXPECT_STREQ(info.TASKBARVERSION, L"kept");
  EXPECT_TRUE(window.Logged("Finished getting client info mac 0010A412ABCD"));
}

// A terminal whose registry holds nothing of its own: its agent's name is
// its name, and the subnet of the table that holds its address is its
// subnet; without such a row it has none.
TEST_P(ClientInfoTest, ABareTerminalHasItsAgentsNameAndTheSubnetHoldingItsAddress) {
  StartAgent("XP", "17", {"--name", "TERM12"});
  // Each case lists SUBNET rows and the subnet the client should end up with.
  const struct {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> rows;  // SUBNET, SUBNETMASK
    const wchar_t* subnet;
  } cases[] = {
      {{}, L""},
      {{{L"10.1.0.255", L"255.255.255.0"}, {L"127.255.255.255", L"255.0.0.0"}}, L"127.255.255.255"},
      {{{L"127.0.0.0", L"255.255.255.0"}}, L"127.0.0.0"},
  };
  for (const auto& c : cases) {
    // Both tables are cleared so that no row from an earlier case can match or clash with the new
    // CLIENTS row.
    db().execute(L"DELETE FROM CLIENTS");
    db().execute(L"DELETE FROM SUBNET");
    for (const auto& [subnet, mask] : c.rows) InsertRow(L"SUBNET", {{L"SUBNET", subnet}, {L"SUBNETMASK", mask}});
    StoredClient(L"127.0.0.1");
    EXPECT_EQ(HandleGetClientInfo(OpenHandle(), kMac), 0);
    const tag_CLIENTINFO info = Row();
    EXPECT_STREQ(info.CLNAME, L"TERM12");
    EXPECT_STREQ(info.SUBNET, c.subnet);
  }
}

TEST_P(ClientInfoTest, ALinuxTerminalIsReadFromItsVersionFiles) {
  StartAgent("LX", "17");
  StoredClient(L"127.0.0.1");
  EXPECT_EQ(HandleGetClientInfo(OpenHandle(), kMac), 0);
  const tag_CLIENTINFO info = Row();
  EXPECT_STREQ(info.OS, L"LX");
  // The stored name is kept; here the agent is started without "--name".
  EXPECT_STREQ(info.CLNAME, L"stored");
  EXPECT_STREQ(info.AGENTVERSION, L"4.1");
  EXPECT_STREQ(info.ICAVERSION, L"7.0");
  // taskbar.ver replaces the stored "kept", which the XP test left alone.
  EXPECT_STREQ(info.TASKBARVERSION, L"2.5");
  EXPECT_STREQ(info.IPSTACKVERSION, L"1.9");
  EXPECT_STREQ(info.CUSTOM1, L"old");
  EXPECT_STREQ(info.GROUP1, L"east");
}

TEST_P(ClientInfoTest, AClientWithoutAnAddressIsFoundByItsMac) {
  StartAgent("LX", "17");
  StoredClient(L"");
  UpdateTargetList(kMac, L"term", 0x7F000001);
  EXPECT_EQ(HandleGetClientInfo(OpenHandle(), kMac), 0);
  EXPECT_STREQ(Row().IPADDR, L"127.0.0.1");
}

TEST_P(ClientInfoTest, ClientsThatCannotBeQueriedAreLeftAlone) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000001"}, {L"MGMTTYPE", L"MGT"}});
  const long db = OpenHandle();
  // An unknown MAC is logged and still returns 0.
  EXPECT_EQ(HandleGetClientInfo(db, L"00A0C9999999"), 0);
  EXPECT_TRUE(window.Logged("GetClientInfo: Unable to find client with mac 00A0C9999999 in the database."));
  // UseMGT is not set: the management library is not used.
  EXPECT_EQ(HandleGetClientInfo(db, L"00A0C9000001"), 0);
  tag_CLIENTINFO info;
  ASSERT_NE(DB_GetClientInfo(db, L"00A0C9000001", &info), 0);
  EXPECT_STREQ(info.MGMTTYPE, L"MGT");
  EXPECT_STREQ(info.IPADDR, L"");
}

TOLMIRA_DB_TEST_SUITE(ClientInfoTest);

}  // namespace
