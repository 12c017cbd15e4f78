// The diagnostics page's road through real parts, on both engines: the
// console writes the temporary script on the MASTER share and queues it,
// the real client-communications service (on a thread, as the service host
// runs it) carries it out on a real tolmira-agent on loopback, the agent
// runs the terminal's system report program (the one it keeps on the
// terminal's disk), the report comes onto the share (fetched by the
// service from a version-2 agent, sent by a version-3 agent's FTP client
// through the repository's FTP server as scripts/run.sh runs it), and the
// page shows it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/password_scrambler.h"
#include "console/dialogs/sheet/PageClientProperties4.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "testing/console/scope_fixture.h"
#include "console/tree/NodeTypes.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/window/window.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/Tremick.h"
#include "services/common/service_log_target.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "testing/agent/agent_process.h"
#include "testing/agent/repository_ftp_server.h"
#include "testing/private_mounts.h"
#include "testing/process/child_process.h"

namespace {

namespace fs = std::filesystem;
using quillane_testing::Header;

// The service host's window: keeps the service's log lines, so that a
// failure can show them.
class ServiceLog {
 public:
  ServiceLog()
      : window_(L"Tolmira Services", [this](tolmira::window::HWND, UINT message, WPARAM, LPARAM lparam) -> LRESULT {
          if (message != WM_SERVICE_LOG) return 0;
          std::lock_guard guard(lock_);
          text_ += reinterpret_cast<const char*>(lparam);
          text_ += '\n';
          return 1;
        }) {}
  tolmira::window::HWND handle() const { return window_.handle(); }
  std::string Text() const {
    std::lock_guard guard(lock_);
    return text_;
  }

 private:
  mutable std::mutex lock_;
  std::string text_;
  tolmira::window::Window window_;
};

void SetServiceString(const std::wstring& name, const std::wstring& value) {
  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira");
  key.set_string(name, value);
}

class DiagnosticsRoadTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    ConfigureService();
    share_ = root_.path() / "shares" / "rep";
    fs::create_directories(share_);
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\localhost\\rep\\', SWREPUSR = 'share', SWREPPWD = ? "
                 L"WHERE SWREPNAME = 'MASTER'",
                 {ScramblePassword(L"pw")});
    db().execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100, CLINFOTIMEOUT = 60");
    tolmira::text::copy_bounded(databaseNode_->m_pConnectInfo->szMasterRepPath, L"\\\\localhost\\rep\\");
  }

  // The service reads its database from db.ini in its base directory, with
  // the shared login of the services.
  void ConfigureService() {
    const fs::path base = root_.path() / "drives" / "c" / "Tolmira";
    fs::create_directories(base);
    const DBCONNECTINFO record = scope_testing::ConnectionRecord(database());
    std::ofstream(base / "db.ini") << "[Database]\ntype="
                                   << (engine() == tolmira::odbc::Engine::sqlite ? "SQLITE" : "POSTGRESQL")
                                   << "\npath=" << tolmira::text::narrow(record.szServer) << "\n";
    SetServiceString(L"BaseDir", L"C:\\Tolmira");
    if (record.szUser[0] != L'\0') SetServiceString(L"Database User", record.szUser);
    SetServiceString(L"Database Password", ScramblePassword(record.szPassword));
    // Free ports for the service's listeners, so that suites may run side by side.
    SetDiscoveryPorts(kDiscoveryRequestPort, 0);
    SetHoldvaneListenerPort(0);
  }

  // The diagnostics page of client term1, whose agent of protocol
  // `version` keeps its disk in `disk`, with the real client-communications
  // service running: what the page shows once its work has ended.
  // `onServiceThread` runs first on the service's thread.
  std::wstring GatherDiagnostics(const std::string& version, const fs::path& disk, ServiceLog& log,
                                 const std::function<void()>& onServiceThread = {}) {
    fs::create_directories(disk);
    // The terminal's own system report program is the one its agent keeps
    // on its disk; nothing of the test's stands in for it.
    AgentProcess agent({"--mac", "0A0000000001", "--vendor", "17", "--os", "XP", "--version", version, "--root",
                        disk.string(), "--name", "term1"});
    SetAgentPort(agent.Port());
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, OS, MGMTTYPE, FLASHSZ) VALUES "
                 L"('0A0000000001', 'term1', '127.0.0.1', 'XP', 'Agent', 64)");

    SetUpServiceLog(log.handle());
    std::future<unsigned> service = std::async(std::launch::async, [&log, &onServiceThread] {
      if (onServiceThread) onServiceThread();
      return com_service(log.handle());
    });

    NODEINFO header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    CNode* manager = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"term1", NODETYPE_CLIENT, manager);
    CNode* node = scope_->CreateNode(manager, &header, false, false);
    CLIENTINFO client;
    client.CLMACADD = L"0A0000000001";
    client.CLNAME = L"term1";
    client.OS = L"XP";
    node->SetClientInfo(client);
    scope_->ShowClientProperties(node);
    EXPECT_EQ(scope_->ClientSheets().size(), 1u);
    if (scope_->ClientSheets().size() != 1u) return {};
    quillane::CSheetClientProperties* sheet = scope_->ClientSheets().front();
    QPointer<quillane::CPageClientProperties4> page = dynamic_cast<quillane::CPageClientProperties4*>(sheet->Page(3));
    EXPECT_NE(page, nullptr);
    if (page == nullptr) return {};
    sheet->SetActivePage(3);
    QApplication::processEvents();  // the page's work runs to its end

    EXPECT_EQ(SignalExit(), 0);
    EXPECT_EQ(service.get(), 0u);
    EXPECT_NE(page, nullptr);
    return page == nullptr ? std::wstring() : page->Text();
  }

  // What the share holds, and the reports' folder holds, once the work has
  // ended: the script, the report and any reply are gone.
  std::vector<std::string> ShareFilesLeft() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(share_)) {
      if (entry.path() != share_ / "diagnostics") left.push_back(entry.path().lexically_relative(share_).string());
    }
    return left;
  }

  fs::path share_;
};

// The road through the repository's FTP server: the one scripts/run.sh
// runs, vsftpd with the configuration of scripts/lib/ftp_server.sh, which
// the MASTER row names with its anonymous login as the set-up fills it.
class DiagnosticsFtpRoadTest : public DiagnosticsRoadTest {
 protected:
  void SetUp() override {
    DiagnosticsRoadTest::SetUp();
    if (HasFatalFailure()) return;
    if (const std::string missing = RepositoryFtpServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    ftp_ = std::make_unique<RepositoryFtpServer>(root_.path(), share_);
    ASSERT_TRUE(ftp_->Started()) << ftp_->Log();
    db().execute(L"UPDATE SWREPS SET FTPPATH = ?, FTPUSR = 'anonymous', FTPPWD = ? WHERE SWREPNAME = 'MASTER'",
                 {ftp_->Address(), ScramblePassword(ftp_->Password())});
  }

  // The server stops before the folders it serves are removed.
  void TearDown() override {
    ftp_.reset();
    DiagnosticsRoadTest::TearDown();
  }

  // Run on the service's thread: the service sees the share read-only, in
  // a mount namespace of its thread's own, and can neither remove the
  // script it has run nor write a reply; the console and the FTP server
  // write to it as before.
  void ShareReadOnlyForThisThread() const {
    const std::string taken = tolmira::testing::TakePrivateMounts();
    EXPECT_EQ(taken, "");
    EXPECT_EQ(::mount(share_.c_str(), share_.c_str(), nullptr, MS_BIND, nullptr), 0);
    EXPECT_EQ(::mount(nullptr, share_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  }

  std::unique_ptr<RepositoryFtpServer> ftp_;
};

TEST_P(DiagnosticsRoadTest, TheTerminalsReportComesBackToThePage) {
  // An agent of protocol version 2 sends a file back itself.
  const fs::path disk = root_.path() / "disk";
  ServiceLog log;
  const std::wstring report = GatherDiagnostics("2", disk, log);
  EXPECT_EQ(report.rfind(L"System Information report for term1\nOperating system: ", 0), 0u) << report << "\n"
                                                                                                << log.Text();
  EXPECT_NE(report.find(L"\nProcessor: "), std::wstring::npos) << report;
  EXPECT_EQ(ShareFilesLeft(), std::vector<std::string>{}) << log.Text();
  EXPECT_TRUE(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND").empty());
  EXPECT_TRUE(fs::exists(disk / "Winnt" / "System32" / "term1.txt"));
}

// A version-3 agent hands the report to its FTP client, which puts it on
// the repository's FTP server.
TEST_P(DiagnosticsFtpRoadTest, AVersion3TerminalsReportComesBackThroughTheRepositorysFtpServer) {
  ServiceLog log;
  const std::wstring report = GatherDiagnostics("3", root_.path() / "disk", log);
  EXPECT_EQ(report.rfind(L"System Information report for term1\nOperating system: ", 0), 0u) << report << "\n"
                                                                                                << log.Text();
  EXPECT_NE(ftp_->Log().find("OK UPLOAD"), std::string::npos) << "the report came by FTP\n" << ftp_->Log();
  EXPECT_EQ(ShareFilesLeft(), std::vector<std::string>{}) << log.Text();
  EXPECT_TRUE(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND").empty());
}

// When the FTP server refuses the report, the page says which file, which
// server and what the terminal's FTP client was told.
TEST_P(DiagnosticsFtpRoadTest, AReportTheFtpServerRefusesIsNamedWithItsServerOnThePage) {
  // The reports' folder as the FTP login may enter but not write to it.
  fs::permissions(share_ / "diagnostics", fs::perms::owner_exec);

  ServiceLog log;
  const std::wstring reply = GatherDiagnostics("3", root_.path() / "disk", log);
  const std::wstring server = ftp_->Address();
  for (const std::wstring& part : {std::wstring(L"[SCRIPT_ERROR]"),
                                   std::wstring(L"Get File failed: the terminal could not send "
                                                L"C:\\Winnt\\System32\\term1.txt to the FTP server ") +
                                       server + L" as diagnostics\\",
                                   std::wstring(L"Failed FTP upload: 553")}) {
    EXPECT_NE(reply.find(part), std::wstring::npos) << tolmira::text::narrow(part) << "\n" << reply;
  }
  EXPECT_EQ(reply.find(L"Unknown error"), std::wstring::npos) << reply;
  EXPECT_EQ(ShareFilesLeft(), std::vector<std::string>{}) << log.Text();
}

// A service that cannot remove the script it has run logs so and goes on.
// The page takes the report then once the FTP server has let it go and it
// has stopped growing, shows the whole of it and removes it; the script is
// left.
TEST_P(DiagnosticsFtpRoadTest, AReportIsShownWholeWhenTheServiceCouldNotEndItsScript) {
  // The page waits long enough for the report to come (the script pauses
  // 10 s on the server before it is sent).
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 30");

  ServiceLog log;
  const std::wstring report =
      GatherDiagnostics("3", root_.path() / "disk", log, [this] { ShareReadOnlyForThisThread(); });
  EXPECT_EQ(report.rfind(L"System Information report for term1\nOperating system: ", 0), 0u) << report << "\n"
                                                                                                << log.Text();
  EXPECT_NE(report.find(L"\nProcessor: "), std::wstring::npos) << report;
  EXPECT_NE(log.Text().find("Unable to remove temporary script"), std::string::npos) << log.Text();
  const std::vector<std::string> left = ShareFilesLeft();
  ASSERT_EQ(left.size(), 1u) << log.Text();
  EXPECT_TRUE(left[0].ends_with(".scr")) << left[0];
}

// A report still coming when the page's wait ends, its sending stalled
// (the FTP server holds its lock), is removed: nothing is left in the
// reports' folder, where nothing else would remove it. The stalled sending
// holds the report's name, so that the terminal's own sending fails, and
// the service, which sees the share read-only, writes no reply: the wait
// runs to its end.
TEST_P(DiagnosticsFtpRoadTest, AReportNotTakenWhenTheWaitEndsIsNotLeftInTheReportsFolder) {
  // The wait ends well after the terminal's own sending has failed (the
  // script pauses 10 s on the server before it).
  db().execute(L"UPDATE PARAMTR SET CLINFOTIMEOUT = 25");
  // The stalled sending, from a real FTP client with the terminals' login:
  // the first line of a report, then nothing until its input ends.
  std::unique_ptr<tolmira::testing::ChildProcess> upload;
  QTimer sender;
  QObject::connect(&sender, &QTimer::timeout, [&] {
    if (upload != nullptr) return;
    for (const auto& entry : fs::directory_iterator(share_)) {
      if (entry.path().extension() != ".scr") continue;
      const std::string report = entry.path().stem().string() + ".txt";
      upload = std::make_unique<tolmira::testing::ChildProcess>(
          std::vector<std::string>{"/usr/bin/curl", "--silent", "--show-error", "--user",
                                   "anonymous:" + tolmira::text::narrow(ftp_->Password()), "--upload-file", "-",
                                   "ftp://" + tolmira::text::narrow(ftp_->Address()) + "/diagnostics/" + report},
          std::vector<std::string>{}, tolmira::testing::ChildStreams{.error_to_output = true});
      upload->write_line("System Information report for term1");
    }
  });
  sender.start(100);

  ServiceLog log;
  const std::wstring shown =
      GatherDiagnostics("3", root_.path() / "disk", log, [this] { ShareReadOnlyForThisThread(); });
  sender.stop();
  EXPECT_EQ(shown, L"Tolmira could not retrieve the client configuration file.") << log.Text();
  EXPECT_NE(log.Text().find("Failed FTP upload: 553"), std::string::npos) << log.Text();
  ASSERT_NE(upload, nullptr);
  upload->close_input();
  EXPECT_EQ(upload->read_to_end(std::chrono::seconds(20)), std::optional<std::string>(""));
  EXPECT_EQ(tolmira::testing::exit_code(upload->wait(std::chrono::seconds(20)).value_or(-1)), 0);
  EXPECT_NE(ftp_->Log().find("OK UPLOAD"), std::string::npos) << "the stalled sending ended\n" << ftp_->Log();
  EXPECT_TRUE(fs::is_empty(share_ / "diagnostics")) << ftp_->Log();
}

// What a terminal may put into the reports' folder with the FTP login that
// every version-3 terminal holds: the bounds of scripts/lib/ftp_server.sh.
constexpr std::uintmax_t kReportLimitBytes = 4096 * 1024;
constexpr int kReportsWaiting = 256;
constexpr std::uintmax_t kReportsSpaceBytes = 64 * 1024 * 1024;

// Sends `copies` files of `bytes` bytes each (zeros, from a sparse file)
// into diagnostics/ with the terminals' FTP login, in one run of a real FTP
// client, as a terminal gone wrong would: the names are PREFIX-N.txt.
void Flood(const RepositoryFtpServer& ftp, const fs::path& work, const std::string& prefix, std::uintmax_t bytes,
           int copies) {
  const fs::path source = work / (prefix + ".source");
  std::ofstream{source};
  fs::resize_file(source, bytes);
  tolmira::testing::ChildProcess client({"/usr/bin/curl", "--config", "-"}, {}, {.error_to_output = true});
  client.write_line("silent\nshow-error\nuser = \"anonymous:" + tolmira::text::narrow(ftp.Password()) + "\"");
  for (int copy = 0; copy < copies; ++copy) {
    client.write_line("url = \"ftp://" + tolmira::text::narrow(ftp.Address()) + "/diagnostics/" + prefix + "-" +
                      std::to_string(copy) + ".txt\"\nupload-file = \"" + source.string() + "\"");
  }
  client.close_input();
  EXPECT_TRUE(client.read_to_end(std::chrono::minutes(5)).has_value()) << prefix;
  EXPECT_TRUE(client.wait(std::chrono::minutes(1)).has_value()) << prefix;
  fs::remove(source);
}

// Waits until every file of the reports' folder holds `bytes` (at most
// 20 s): vsftpd answers a refused upload before it deletes what came of it.
void WaitForRefusedUploadsGone(const fs::path& folder, std::uintmax_t bytes) {
  const auto onlyWhole = [&] {
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::uintmax_t size = fs::file_size(entry.path(), gone);
      if (!gone && size != bytes) return false;
    }
    return true;
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!onlyWhole() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The files of the reports' folder whose names begin with `prefix`.
int FilesNamed(const fs::path& folder, const std::string& prefix) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().filename().string().starts_with(prefix);
  return count;
}

// The uploads land on a file system of their own, never on the disk of the
// share (and of the database beside it), and past a bound the server
// refuses them and keeps nothing of what came: one report larger than a
// report may be, more reports than may wait, more space than they may take.
TEST_P(DiagnosticsFtpRoadTest, UploadsIntoTheReportsFolderStopAtItsBounds) {
  const fs::path reports = share_ / "diagnostics";
  struct stat folder {};
  struct stat shareDisk {};
  ASSERT_EQ(::stat(reports.c_str(), &folder), 0);
  ASSERT_EQ(::stat(share_.c_str(), &shareDisk), 0);
  EXPECT_NE(folder.st_dev, shareDisk.st_dev) << "the reports' folder is not a file system of its own";

  struct Case {
    std::string prefix;
    std::uintmax_t bytes;
    int copies;
    int kept;
  };
  for (const Case& flood : {Case{"huge", 200 * 1024 * 1024, 1, 0}, Case{"many", 1024, 2000, kReportsWaiting},
                            Case{"large", kReportLimitBytes - 96 * 1024, 20,
                                 static_cast<int>(kReportsSpaceBytes / (kReportLimitBytes - 96 * 1024))}}) {
    Flood(*ftp_, root_.path(), flood.prefix, flood.bytes, flood.copies);
    WaitForRefusedUploadsGone(reports, flood.bytes);
    EXPECT_EQ(FilesNamed(reports, flood.prefix), flood.kept) << flood.prefix << "\n" << ftp_->Log();
    struct statvfs space {};
    ASSERT_EQ(::statvfs(reports.c_str(), &space), 0);
    EXPECT_LE(std::uintmax_t{space.f_blocks} * space.f_frsize, kReportsSpaceBytes) << flood.prefix;
    for (const auto& entry : fs::directory_iterator(reports)) {
      EXPECT_EQ(fs::file_size(entry.path()), flood.bytes) << entry.path() << ": a refused upload was kept";
      fs::remove(entry.path());
    }
  }
  EXPECT_NE(ftp_->Log().find("FAIL UPLOAD"), std::string::npos) << ftp_->Log();
}

// After a refused upload nothing of it is left in the way: the terminal's
// real report still comes back.
TEST_P(DiagnosticsFtpRoadTest, AReportStillComesBackAfterAnUploadTooLargeWasRefused) {
  Flood(*ftp_, root_.path(), "huge", 200 * 1024 * 1024, 1);

  ServiceLog log;
  const std::wstring report = GatherDiagnostics("3", root_.path() / "disk", log);
  EXPECT_EQ(report.rfind(L"System Information report for term1\nOperating system: ", 0), 0u) << report << "\n"
                                                                                                << log.Text();
  EXPECT_EQ(ShareFilesLeft(), std::vector<std::string>{}) << log.Text();
}

// With as many reports waiting as may wait, the server refuses the
// terminal's report and the page says so.
TEST_P(DiagnosticsFtpRoadTest, AReportRefusedWhileTheFolderIsFullIsSaidOnThePage) {
  Flood(*ftp_, root_.path(), "many", 16, kReportsWaiting + 1);
  ASSERT_EQ(FilesNamed(share_ / "diagnostics", "many"), kReportsWaiting) << ftp_->Log();

  ServiceLog log;
  const std::wstring reply = GatherDiagnostics("3", root_.path() / "disk", log);
  for (const std::wstring& part :
       {std::wstring(L"[SCRIPT_ERROR]"), std::wstring(L"the terminal could not send C:\\Winnt\\System32\\term1.txt"),
        std::wstring(L"Failed FTP upload: 553")}) {
    EXPECT_NE(reply.find(part), std::wstring::npos) << tolmira::text::narrow(part) << "\n" << reply;
  }
}

TOLMIRA_DB_TEST_SUITE(DiagnosticsRoadTest);
TOLMIRA_DB_TEST_SUITE(DiagnosticsFtpRoadTest);

}  // namespace
