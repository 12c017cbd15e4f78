// The diagnostics page's road through real parts, on both engines: the
// console writes the temporary script on the MASTER share and queues it,
// the real client-communications service (on a thread, as the service host
// runs it) carries it out on a real tolmira-agent on loopback, the agent
// runs the terminal's system report program (the one it keeps on the
// terminal's disk) and the service fetches the report onto the share, and
// the page shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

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

  fs::path share_;
};

TEST_P(DiagnosticsRoadTest, TheTerminalsReportComesBackToThePage) {
  const fs::path disk = root_.path() / "disk";
  fs::create_directories(disk);
  // An agent of protocol version 2 sends a file back itself; version 3
  // would hand the transfer to an FTP server.
  // The terminal's own system report program is the one its agent keeps on
  // its disk; nothing of the test's stands in for it.
  AgentProcess agent({"--mac", "0A0000000001", "--vendor", "17", "--os", "XP", "--version", "2", "--root",
                      disk.string(), "--name", "term1"});
  SetAgentPort(agent.Port());
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, OS, MGMTTYPE, FLASHSZ) VALUES "
               L"('0A0000000001', 'term1', '127.0.0.1', 'XP', 'Agent', 64)");

  ServiceLog log;
  SetUpServiceLog(log.handle());
  std::future<unsigned> service = std::async(std::launch::async, [&log] { return com_service(log.handle()); });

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
  ASSERT_EQ(scope_->ClientSheets().size(), 1u);
  quillane::CSheetClientProperties* sheet = scope_->ClientSheets().front();
  QPointer<quillane::CPageClientProperties4> page = dynamic_cast<quillane::CPageClientProperties4*>(sheet->Page(3));
  ASSERT_NE(page, nullptr);
  sheet->SetActivePage(3);
  QApplication::processEvents();  // the page's work runs to its end

  EXPECT_EQ(SignalExit(), 0);
  EXPECT_EQ(service.get(), 0u);
  ASSERT_NE(page, nullptr);
  const std::wstring report = page->Text();
  EXPECT_EQ(report.rfind(L"System Information report for term1\nOperating system: ", 0), 0u) << report << "\n"
                                                                                                << log.Text();
  EXPECT_NE(report.find(L"\nProcessor: "), std::wstring::npos) << report;
  // The report was taken off the share, and the service removed its script.
  for (const auto& entry : fs::directory_iterator(share_)) ADD_FAILURE() << entry.path() << "\n" << log.Text();
  EXPECT_TRUE(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND").empty());
  EXPECT_TRUE(fs::exists(disk / "Winnt" / "System32" / "term1.txt"));
}

TOLMIRA_DB_TEST_SUITE(DiagnosticsRoadTest);

}  // namespace
