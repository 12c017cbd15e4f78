// The polling thread and its workers end to end: PENDING rows of the real
// Vosk, package files on the master share of a private platform root, and
// the real terminal agent on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/comms/ComServiceState.h"
#include "services/comms/pending/PendingDispatch.h"
#include "services/comms/pending/PendingPolling.h"
#include "testing/db/pending_test.h"
#include "services/ipclient/brantock_globals.h"
#include "testing/agent/agent_process.h"
#include "testing/process/eventually.h"

namespace {

namespace fs = std::filesystem;
using pending_test::MinutesFromNow;
using pending_test::PendingRow;
using pending_test::Text;

// MAC that the agent process reports. It belongs to the client whose packages really run on the
// agent's disk.
constexpr const char* kAgentMac = "0010A412ABCD";

// The workers look at the database every few seconds: a minute, looking
// every tenth of a second.
bool Eventually(const std::function<bool()>& condition) {
  // The polling workers only look at the database every few seconds, so conditions get a
  // one-minute limit and are checked every 100 ms.
  return tolmira::testing::Eventually(condition, std::chrono::minutes(1), std::chrono::milliseconds(100));
}

void WritePackage(const fs::path& path, const std::vector<std::string>& version, const std::vector<std::string>& script) {
  // Truncates any earlier file and writes a [Version] section, then a [Script] section, ending
  // every line with CRLF.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[Version]\r\n";
  for (const std::string& line : version) out << line << "\r\n";
  out << "[Script]\r\n";
  for (const std::string& line : script) out << line << "\r\n";
}

class PendingPollingTest : public PendingTest {
 protected:
  // Each test gets the master share with a pxe folder and a disk folder that the agent uses as its
  // C: drive. It also gets a connected share, scripts running and two update threads.
  void SetUp() override {
    PendingTest::SetUp();
    if (HasFatalFailure()) return;
    m_share = Root().path() / "shares" / "rep";
    m_disk = Root().path() / "disk";
    fs::create_directories(m_share / "pxe");
    fs::create_directories(m_disk);
    SetMasterPath(L"\\\\localhost\\rep\\");
    SetShareConnected(true);
    SetPauseState(SCRIPTS_RUNNING);
    SetUpdateThreadCount(2);
    GetParameter(Handle(), 1000, 1000);
  }

  void TearDown() override {
    // The polling thread is joined before the share is marked disconnected and the database is
    // torn down.
    StopPolling();
    SetShareConnected(false);
    PendingTest::TearDown();
  }

  void StartAgent() {
    // The agent picks its own port, and SetAgentPort points the service at it.
    m_agent = std::make_unique<AgentProcess>(std::vector<std::string>{
        "--mac", kAgentMac, "--vendor", "17", "--os", "XP", "--version", "3", "--root", m_disk.string()});
    SetAgentPort(m_agent->Port());
  }

  void SetClient(const std::wstring& mac, const std::wstring& address, const std::wstring& type) {
    db().execute(L"UPDATE CLIENTS SET IPADDR = ?, MGMTTYPE = ? WHERE CLMACADD = ?", {address, type, mac});
  }

  void StartPolling() {
    // The stop flag is cleared before the thread starts, so the thread never sees the stop left by
    // an earlier test.
    SetPollingStopFlag(false);
    m_polling = std::thread(PendingPollingThread, ConnectionRecord());
  }

  void StopPolling() {
    // This returns at once when no thread runs, so TearDown may call it after a test has already
    // stopped polling.
    if (!m_polling.joinable()) return;
    SetPollingStopFlag(true);
    m_polling.join();
  }

  fs::path m_share;
  fs::path m_disk;
  std::unique_ptr<AgentProcess> m_agent;
  std::thread m_polling;
};

TEST_P(PendingPollingTest, RowsRunThroughTheWorkersAndTheirResultsAreWritten) {
  StartAgent();
  // a.txt on the agent's disk is the file Pkg1's DF line deletes. Pkg2 names a file that does not
  // exist, so it fails on the terminal.
  std::ofstream(m_disk / "a.txt") << "x";
  const std::wstring mac = tolmira::text::widen(kAgentMac);
  WritePackage(m_share / "Pkg1.tsp", {"NUMBER=1", "Category=Applications"}, {"DF \"c:\\a.txt\""});
  WritePackage(m_share / "Pkg2.tsp", {"NUMBER=2"}, {"DF \"c:\\missing.txt\""});
  WritePackage(m_share / "Pkg3.tsp", {"NUMBER=3"}, {"DF \"c:\\b.txt\""});
  WritePackage(m_share / "Img1.tsp", {"NUMBER=4", "Category=Images", "Command=x:\\tools\\write.bat"}, {});
  fs::create_directories(m_share / "Img1");
  std::ofstream(m_share / "Img1" / "base.img") << "image";
  AddPending({.mac = mac, .package = L"Pkg1", .scheduled = MinutesFromNow(-60)});
  // A temporary package: a .scr script with a folder of its own.
  std::ofstream(m_disk / "b.txt") << "x";
  WritePackage(m_share / "Tmp1.scr", {"NUMBER=9"}, {"DF \"c:\\b.txt\""});
  fs::create_directories(m_share / "Tmp1" / "sub");
  std::ofstream(m_share / "Tmp1" / "sub" / "f.txt") << "f";
  InsertRow(L"SWPKGS", {{L"SWPKGNAM", L"Tmp1"}, {L"SWPKGCAT", L"RDP Settings"}, {L"SCRIPTFILE", L"Tmp1.scr"}});
  AddPending({.mac = mac, .package = L"Tmp1", .scheduled = MinutesFromNow(-45)});
  AddPending({.mac = mac, .package = L"Pkg2", .scheduled = MinutesFromNow(-30)});
  // Pkg3's client gets an empty management type below, and Img1's client is an Agent client with
  // an Images row.
  AddPending({.mac = L"0010A4000003", .package = L"Pkg3"});
  AddPending({.mac = L"0010A4000004", .package = L"Img1", .category = L"Images"});
  SetClient(mac, L"127.0.0.1", L"Agent");
  SetClient(L"0010A4000003", L"127.0.0.1", L"");
  SetClient(L"0010A4000004", L"127.0.0.1", L"Agent");

  StartPolling();
  // Done when the rows of Pkg1 and Tmp1 are gone, Pkg2 and Pkg3 are in ERROR, and Img1 has become
  // a BOOT update.
  const auto done = [&] {
    const auto second = Stored(mac, L"Pkg2");
    const auto third = Stored(L"0010A4000003", L"Pkg3");
    const auto image = Stored(L"0010A4000004", L"Img1");
    return !Stored(mac, L"Pkg1") && !Stored(mac, L"Tmp1") && second && Text(second->STATUS) == L"ERROR" && third &&
           Text(third->STATUS) == L"ERROR" && image && Text(image->UPDTYPE) == L"BOOT";
  };
  ASSERT_TRUE(Eventually(done));
  // Polling stops before the checks, so no worker changes rows while they are read.
  StopPolling();

  // The package that succeeded ran on the terminal and is in the history.
  EXPECT_FALSE(fs::exists(m_disk / "a.txt"));
  // A package that succeeded leaves its PENDING row and gains exactly one CLSWPKGS history row.
  EXPECT_EQ(Count(L"CLSWPKGS", L"SWPKGNAM", L"Pkg1"), 1);
  // The temporary package is gone with its script and its folder.
  EXPECT_FALSE(fs::exists(m_disk / "b.txt"));
  EXPECT_EQ(Count(L"SWPKGS", L"SWPKGNAM", L"Tmp1"), 0);
  EXPECT_FALSE(fs::exists(m_share / "Tmp1.scr"));
  EXPECT_FALSE(fs::exists(m_share / "Tmp1"));
  EXPECT_EQ(Text(Stored(mac, L"Pkg2")->ERRDESC),
            L"PACKAGE: \\\\localhost\\rep\\Pkg2.tsp failed for 0010A412ABCD: On script Line  1 Delete File failed: "
            L"File not found, or is a directory");
  EXPECT_EQ(Text(Stored(L"0010A4000003", L"Pkg3")->ERRDESC),
            L"PACKAGE: \\\\localhost\\rep\\Pkg3.tsp failed for 0010A4000003: Unsupported Client type selected");

  // An image without script lines becomes a BOOT update in progress, with
  // its boot name and its PXE batch file.
  const auto image = Stored(L"0010A4000004", L"Img1");
  EXPECT_EQ(Text(image->STATUS), L"INPROGRESS");
  // PARAM1 holds the boot name. For the master repository, the boot name is the plain name with no
  // id behind it.
  EXPECT_EQ(Text(image->PARAM1), L"tolmira");
  // The batch file is named after the MAC's last eight digits. Its file name is the only file in
  // the Img1 folder, and its command comes from the package's Command entry.
  std::ifstream batch(m_share / "pxe" / "A4000004.bat", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(batch)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content,
            "set fileloc=x:\\Img1\r\n"
            "set filename=base.img\r\n"
            "set imagewrite=x:\\tools\\docpmap.exe /bw /f:%fileloc%\\%filename%\r\n"
            "set imageread=x:\\tools\\docpmap.exe /br /f:%fileloc%\\%filename%\r\n"
            "call x:\\tools\\write.bat >> x:\\pxelogs\\A4000004.txt \r\n");
}

// Dispatch and collection without the polling thread: a package file
// without NUMBER leaves its row alone; an image that does not use PXE runs as
// a package (no batch file), and its failure is written as a package's.
TEST_P(PendingPollingTest, DispatchAndCollectOnOneWorker) {
  WritePackage(m_share / "NoNumber.tsp", {"Category=Applications"}, {"DF \"c:\\a.txt\""});
  WritePackage(m_share / "Img2.tsp", {"NUMBER=7", "Category=images", "Use_PXE=no"}, {"DF \"c:\\a.txt\""});
  AddPending({.mac = L"0010A4000001", .package = L"NoNumber", .scheduled = MinutesFromNow(-60)});
  AddPending({.mac = L"0010A4000002", .package = L"Img2", .scheduled = MinutesFromNow(-30), .category = L"Images"});
  SetClient(L"0010A4000002", L"127.0.0.1", L"");

  // A pool of one worker, whose thread must reach Idle before anything is dispatched to it.
  PendingWorkerPool workers{std::make_shared<CPendingWorker>()};
  ASSERT_TRUE(workers[0]->StartThread());
  const auto workerIn = [&](PendingWorkerState wanted) {
    // The state starts at NoThread, so a failed TryGetState can never match a wanted state.
    PendingWorkerState state = PendingWorkerNoThread;
    return workers[0]->TryGetState(state) && state == wanted;
  };
  ASSERT_TRUE(Eventually([&] { return workerIn(PendingWorkerIdle); }));

  tag_PENDINGINFO record{};
  // The first peek returns NoNumber, whose row is the older of the two scheduled rows.
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &record), 1);
  ASSERT_EQ(Text(record.SWPKGNAM), L"NoNumber");
  // A package without NUMBER gives the worker nothing to do. The worker stays Idle and the row
  // stays PENDING.
  DispatchPendingUpdate(Handle(), record, workers);
  EXPECT_TRUE(workerIn(PendingWorkerIdle));
  EXPECT_EQ(Text(Stored(L"0010A4000001", L"NoNumber")->STATUS), L"PENDING");

  // The NoNumber row is deleted so that the next peek yields Img2.
  db().execute(L"DELETE FROM PENDING WHERE SWPKGNAM = 'NoNumber'");
  record = {};
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &record), 1);
  DispatchPendingUpdate(Handle(), record, workers);
  // The dispatch marks the row INPROGRESS at once. With Use_PXE=no, the image runs as a package,
  // so the worker ends in PackageDone, and collecting its one result returns it to Idle.
  EXPECT_EQ(Text(Stored(L"0010A4000002", L"Img2")->STATUS), L"INPROGRESS");
  ASSERT_TRUE(Eventually([&] { return workerIn(PendingWorkerPackageDone); }));
  EXPECT_EQ(CollectPendingResults(Handle(), workers), 1);
  EXPECT_TRUE(workerIn(PendingWorkerIdle));
  const auto row = Stored(L"0010A4000002", L"Img2");
  EXPECT_EQ(Text(row->STATUS), L"ERROR");
  // The client's empty management type is what the worker reports as an unsupported client type.
  EXPECT_EQ(Text(row->ERRDESC),
            L"PACKAGE: \\\\localhost\\rep\\Img2.tsp failed for 0010A4000002: Unsupported Client type selected");
  EXPECT_FALSE(fs::exists(m_share / "pxe" / "A4000002.bat"));

  // A file name with a line break never reaches a batch file.
  WritePackage(m_share / "Img3.tsp", {"NUMBER=8", "Category=Images", "Command=go.bat"}, {"DF \"c:\\a.txt\""});
  fs::create_directories(m_share / "Img3");
  // A file name that holds a CRLF followed by another command makes the worker end in ImageDone
  // with an error text and no batch file. Collecting the result still turns the row into a BOOT
  // update.
  std::ofstream(m_share / "Img3" / "a\r\ncall evil.bat") << "x";
  AddPending({.mac = L"0010A4000005", .package = L"Img3", .category = L"Images"});
  SetClient(L"0010A4000005", L"127.0.0.1", L"Agent");
  record = {};
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &record), 1);
  ASSERT_EQ(Text(record.SWPKGNAM), L"Img3");
  DispatchPendingUpdate(Handle(), record, workers);
  ASSERT_TRUE(Eventually([&] { return workerIn(PendingWorkerImageDone); }));
  EXPECT_EQ(workers[0]->GetErrorText(), L"The image file name of the package folder holds a line break");
  EXPECT_FALSE(fs::exists(m_share / "pxe" / "A4000005.bat"));
  EXPECT_EQ(CollectPendingResults(Handle(), workers), 1);
  EXPECT_EQ(Text(Stored(L"0010A4000005", L"Img3")->UPDTYPE), L"BOOT");
  // The worker thread is stopped before the pool goes out of scope.
  workers[0]->Stop();
}

TOLMIRA_DB_TEST_SUITE(PendingPollingTest);

}  // namespace
