// The service's layer over the management library, against the management
// service's RPC end in the test (its real parameter store, test answers for
// discovery) and the real Vosk on each engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/registry_access.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "testing/mgmt/TestService.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/mgt/MgtGlue.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/brantock_globals.h"

namespace {

namespace fs = std::filesystem;
using tolmira::text::copy_bounded;

DWORD ServiceDword(const wchar_t* name) {
  // 12345 is only a starting value, distinct from the 0 and 1 the tests expect to read back.
  DWORD value = 12345;
  ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", name, value);
  return value;
}

std::string ShareFile(const fs::path& path) {
  // The stream is read in binary mode, so the CRLF line ends that the service writes are compared
  // as they are. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MgtGlueTest : public CommsDbTest {
 protected:
  // Each test starts with no stored parameters in the management service. The global share is set
  // to \\localhost\rep, backed by shares/rep under the private root, with a MASTER row and
  // parameters that point at it.
  void SetUp() override {
    CommsDbTest::SetUp();
    if (HasFatalFailure()) return;
    ClearStoredParameters();
    m_share = root.path() / "shares" / "rep";
    fs::create_directories(m_share);
    SetGlobalShare(L"\\\\localhost\\rep");
    InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"dom\\user", L"pw");
    m_db = OpenHandle();
  }
  void TearDown() override {
    // The test service is stopped before its stored parameters are cleared.
    m_service.reset();
    ClearStoredParameters();
    CommsDbTest::TearDown();
  }

  void UseMgt() {
    SetServiceDword(L"UseMGT", 1);
    // CheckUseMGT must report the library on once the registry value is 1, or the test stops here.
    ASSERT_TRUE(CheckUseMGT(true, true));
  }
  // Runs the management service's RPC end in this process. Tests that never call this check what
  // happens when nothing answers.
  void StartService() { m_service.emplace(); }
  void AddMgtClient(const std::wstring& mac, const std::wstring& ip) {
    InsertRow(L"CLIENTS", {{L"CLMACADD", mac}, {L"IPADDR", ip}, {L"MGMTTYPE", L"MGT"}});
  }
  void AddSubnet(const std::wstring& subnet) { InsertRow(L"SUBNET", {{L"SUBNET", subnet}}); }

  fs::path m_share;
  long m_db = 0;
  std::optional<hovlet_testing::RunningService> m_service;
};

// Without a UseMGT value, CheckUseMGT writes it as 0 and refuses. The refresh and the discovery
// then do nothing, so no DS command and no initialisation are logged.
TEST_P(MgtGlueTest, UseMgtMissingIsCreatedAsOffAndNothingRuns) {
  EXPECT_FALSE(CheckUseMGT(true, true));
  EXPECT_EQ(ServiceDword(L"UseMGT"), 0u);
  EXPECT_FALSE(RefreshParameters(m_db));
  DiscoverClients_MGT(m_db, L"0", false, true);
  EXPECT_FALSE(window.Logged("DS Command"));
  EXPECT_FALSE(window.Logged("Initializing MGT"));
}

// The stored init holds the subnets in ascending order, although 10.9 was inserted first. It holds
// the repository path without its trailing backslash.
TEST_P(MgtGlueTest, RefreshParametersInitialisesWithTheSubnetList) {
  UseMgt();
  AddSubnet(L"10.9.255.255");
  AddSubnet(L"10.8.255.255");
  ASSERT_TRUE(RebuildSubnetList(m_db));
  StartService();
  EXPECT_TRUE(RefreshParameters(m_db));
  EXPECT_TRUE(window.Logged("Initializing MGT With Subnet List"));
  EXPECT_TRUE(window.Logged("Initialized MGT"));
  InitCopy stored;
  ErrorStruct err{};
  ASSERT_EQ(GetInit_RPC(stored, &err), 1);
  EXPECT_EQ(std::string(stored.init().SWREPPATH), "\\\\localhost\\rep");
  EXPECT_EQ(stored.subnets(), (std::vector<std::string>{"10.8.255.255", "10.9.255.255"}));
}

TEST_P(MgtGlueTest, RangesOfSelectedIpsInitialiseTheLibrary) {
  UseMgt();
  // Each line is a start,end pair, so two lines give a range count of 2. The second line has no
  // CRLF and still counts.
  std::ofstream(m_share / "selectedips.txt", std::ios::binary) << "10.0.0.1,10.0.0.9\r\n10.0.1.1,10.0.1.2";
  StartService();
  EXPECT_TRUE(RefreshParameters(m_db));
  EXPECT_TRUE(window.Logged("Initializing MGT IP Range Count 2"));
}

// With no service started, the initialisation fails, the library is switched off, and CheckUseMGT
// reports it off. Once the service runs, the next refresh succeeds.
TEST_P(MgtGlueTest, FailedInitialisationSwitchesTheLibraryOff) {
  UseMgt();
  AddSubnet(L"10.9.255.255");
  ASSERT_TRUE(RebuildSubnetList(m_db));
  // No management service answers.
  EXPECT_FALSE(RefreshParameters(m_db));
  EXPECT_TRUE(window.Logged("Unable to initialize MGT in RefreshParameters(), error: "));
  EXPECT_TRUE(window.Logged("MGT Turned Off"));
  EXPECT_FALSE(CheckUseMGT(true, false));
  // The next refresh reads the registry again.
  StartService();
  EXPECT_TRUE(RefreshParameters(m_db));
}

// With no SUBNET rows the rebuild still succeeds, but the refresh refuses because the list is
// empty.
TEST_P(MgtGlueTest, NoSubnetsSwitchTheLibraryOff) {
  UseMgt();
  ASSERT_TRUE(RebuildSubnetList(m_db));
  EXPECT_FALSE(RefreshParameters(m_db));
  EXPECT_TRUE(window.Logged("No Subnets Defined"));
}

TEST_P(MgtGlueTest, PreInitFileListsTheMgtClients) {
  // While no MGT client exists, an existing PreInit.Txt keeps its old content. Once MGT rows
  // exist, the file is rewritten as "MAC : IP" lines with CRLF ends, and the Agent client is left
  // out.
  std::ofstream(m_share / "PreInit.Txt") << "old";
  EXPECT_TRUE(WritePreInitFile(m_db));
  EXPECT_EQ(ShareFile(m_share / "PreInit.Txt"), "old");
  AddMgtClient(L"0010A4000001", L"10.0.0.1");
  AddMgtClient(L"0010A4000002", L"10.0.0.2");
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A4000003"}, {L"MGMTTYPE", L"Agent"}});
  EXPECT_TRUE(WritePreInitFile(m_db));
  EXPECT_EQ(ShareFile(m_share / "PreInit.Txt"), "0010A4000001 : 10.0.0.1\r\n0010A4000002 : 10.0.0.2\r\n");
}

TEST_P(MgtGlueTest, DiscoveryStartSendsTheModeOfArg2) {
  UseMgt();
  StartService();
  // Arg2 "0" asks for a range walk and an empty arg2 for a broadcast. Both are sent with NOFLUSH
  // here, and no Exclusion.Txt is written without the new-only flag.
  DiscoverClients_MGT(m_db, L"0", false, true);
  // The test service refuses every mode; the line names what was asked.
  EXPECT_TRUE(window.Logged("Failure To Send DS Command RANGEWALK\"NOFLUSH"));
  DiscoverClients_MGT(m_db, L"", false, true);
  EXPECT_TRUE(window.Logged("Failure To Send DS Command BROADCAST\"NOFLUSH"));
  EXPECT_FALSE(fs::exists(m_share / "Exclusion.Txt"));
}

// The new-only flag writes the known MGT clients to Exclusion.Txt. An MGTLOG value of 1 sends DX
// ON once and is reset to 0 in the registry.
TEST_P(MgtGlueTest, NewOnlyDiscoveryExcludesKnownClientsAndLogRequestIsOneShot) {
  UseMgt();
  StartService();
  AddMgtClient(L"0010A4000001", L"10.0.0.1");
  SetServiceDword(L"MGTLOG", 1);
  DiscoverClients_MGT(m_db, L"1", true, true);
  EXPECT_EQ(ShareFile(m_share / "Exclusion.Txt"), "0010A4000001 : 10.0.0.1\r\n");
  EXPECT_TRUE(window.Logged("DX ON Sent To MGT - MGT Return: "));
  EXPECT_EQ(ServiceDword(L"MGTLOG"), 0u);
  // The next discovery that is not new-only removes the file.
  DiscoverClients_MGT(m_db, L"1", false, true);
  EXPECT_FALSE(fs::exists(m_share / "Exclusion.Txt"));
}

TEST_P(MgtGlueTest, CollectStoresWhatTheLibraryFound) {
  UseMgt();
  StartService();
  AddSubnet(L"127.0.0.255");
  ASSERT_TRUE(RebuildSubnetList(m_db));
  ASSERT_TRUE(RefreshParameters(m_db));
  // No discovery ran: the library reports the end at once.
  DiscoverClients_MGT(m_db, L"1", false, false);
  EXPECT_TRUE(window.Logged("MGT Discovery complete"));
  EXPECT_TRUE(window.Logged("0 MGT Clients Found"));
}

struct VendorCase {
  std::int32_t vendor;
  const wchar_t* platform;
  std::int32_t storedVendor;
  const wchar_t* storedPlatform;
};

TEST_P(MgtGlueTest, UpdateStoresVendorPlatformAndSubnet) {
  const VendorCase cases[] = {
      {6, L"korrin", 6, L"K4040"}, {6, L"ozu", 6, L"K4000"}, {6, L"UTC", 6, L"K40"},
      {6, L"Other", 6, L"NA"},     {3, L"Other", 3, L"Other"}, {-1, L"Other", 99, L"Other"},
  };
  for (const VendorCase& c : cases) {
    tag_CLIENTINFO record{};
    copy_bounded(record.CLMACADD, L"0010A4000009");
    copy_bounded(record.IPADDR, L"10.1.2.3");
    copy_bounded(record.SUBNETMASK, L"255.255.0.0");
    copy_bounded(record.MGMTTYPE, L"MGT");
    copy_bounded(record.PLATFORM, c.platform);
    record.CLIENTID = c.vendor;
    ASSERT_TRUE(UpdateMgtClient(m_db, record));
    tag_CLIENTINFO stored{};
    ASSERT_NE(DB_GetClientInfo(m_db, L"0010A4000009", &stored), 0);
    EXPECT_EQ(stored.CLIENTID, c.storedVendor) << c.platform;
    EXPECT_EQ(std::wstring(stored.PLATFORM), c.storedPlatform) << c.vendor;
    EXPECT_EQ(std::wstring(stored.SUBNET), L"10.1.255.255");
  }
}

TEST_P(MgtGlueTest, KnownNetworksAreHandedOver) {
  // An ipranges.txt with two ranges and one SUBNET row are enough for SetKnownNetworks to succeed,
  // with no service running.
  std::ofstream(m_share / "ipranges.txt", std::ios::binary) << "10.0.0.1,10.0.0.9\r\n10.0.1.1,10.0.1.2";
  AddSubnet(L"10.9.255.255");
  EXPECT_TRUE(SetKnownNetworks(m_db));
}

// A command the library does not know comes back as its error; nothing
// reaches a terminal.
TEST_P(MgtGlueTest, CommandFailureIsLoggedWithTheLibrarysError) {
  tag_RTPENDINFO row{};
  copy_bounded(row.CLMACADD, L"0010A4000001");
  copy_bounded(row.ARG1, L"a");
  copy_bounded(row.ARG3, L"c");
  // ZZX is not a command the library knows, so SendMgtCommand returns 0 and logs error number
  // 1000.
  EXPECT_EQ(SendMgtCommand(L"ZZX", row), 0);
  EXPECT_TRUE(window.Logged("Calling MGT::ProcCommand() for: ZZX"));
  EXPECT_TRUE(window.Logged(", Error Number: 1000, ErrorData: "));
}

TEST_P(MgtGlueTest, DiscoveryOnTheSubnetOfOneClient) {
  // The client's own SUBNET value becomes the only subnet in the stored init before the broadcast
  // starts.
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A4000001"}, {L"SUBNET", L"10.9.255.255"}, {L"MGMTTYPE", L"MGT"}});
  StartService();
  // The test service answers the broadcast mode with 1.
  EXPECT_EQ(DiscoverOnClientSubnet(m_db, L"0010A4000001"), 1);
  EXPECT_TRUE(window.Logged("DiscoverOnClientSubnet() - DiscoverStarted"));
  InitCopy stored;
  ErrorStruct err{};
  ASSERT_EQ(GetInit_RPC(stored, &err), 1);
  EXPECT_EQ(stored.subnets(), std::vector<std::string>{"10.9.255.255"});
}

TOLMIRA_DB_TEST_SUITE(MgtGlueTest);

}  // namespace
